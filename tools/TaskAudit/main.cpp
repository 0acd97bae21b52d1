// TaskAudit: lists the required processes that do not run, and exits with 1 when there are any.
#include <QCoreApplication>
#include <QProcess>

#include "base/files.h"
#include "hostutil/path_table.h"
#include "tools/common/text_files.h"

namespace tools {
namespace {

constexpr int kTasklistTimeoutMs = 30'000;

class TaskAudit : public QObject {
public:
    int checkRequiredTasks() const;

private:
    static QString runTasklist();
};

int TaskAudit::checkRequiredTasks() const {
    const QStringList required = readLines(keyvallist_ValueByKey(L"requiredtasks_txt"));
    const QString running = runTasklist();
    QStringList missing;
    for (const QString& name : required) {
        if (!running.contains(name)) missing << name;
    }

    const std::wstring missedList = keyvallist_ValueByKey(L"missedtasks_txt");
    vemo::remove_file(missedList);
    if (missing.isEmpty()) return 0;
    writeLines(missedList, missing);
    return 1;
}

// What the command has printed when it ends or its time is up.
QString TaskAudit::runTasklist() {
    QProcess tasklist;
    // By its full path, or a program of that name in the caller's working folder would run instead.
    tasklist.start(QString::fromStdWString(vemo::system_file(L"tasklist.exe")),
                   {"/NH", "/FO", "CSV", "/FI", "STATUS ne not responding"});
    tasklist.waitForFinished(kTasklistTimeoutMs);
    return QString::fromUtf8(tasklist.readAllStandardOutput());
}

}  // namespace
}  // namespace tools

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    return tools::TaskAudit().checkRequiredTasks();
}
