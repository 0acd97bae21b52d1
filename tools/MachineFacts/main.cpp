// MachineFacts: writes the system information file. The exit code counts what went wrong.
#include <QCoreApplication>

#include "tools/MachineFacts/machine_facts.h"

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    return tools::MachineFacts().WriteInfo_System();
}
