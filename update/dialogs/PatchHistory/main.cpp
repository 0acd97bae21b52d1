// PatchHistory: lists the packages that updates have installed.
#include <QApplication>

#include "update/dialogs/PatchHistory/history_dialog.h"

int main(int argc, char* argv[]) {
    const QApplication application(argc, argv);
    vemo::update::Pupd_dialog dialog;
    dialog.show();
    return QApplication::exec();
}
