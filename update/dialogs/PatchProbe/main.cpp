// PatchProbe: tells the user whether the update source holds updates, and lets them start the installer.
#include <QApplication>

#include "hostutil/path_table.h"
#include "update/dialogs/PatchProbe/main_window.h"
#include "update/dialogs/PatchProbe/worker.h"

int main(int argc, char* argv[]) {
    using namespace vemo::update;
    QApplication application(argc, argv);
    QApplication::addLibraryPath(QString::fromWCharArray(keyvallist_ValueByKey(L"qt_plugins_folder")));

    MainWindow window;
    window.show();
    PatchProbeWorker worker;
    QObject::connect(&worker, &PatchProbeWorker::onWaitState, &window, &MainWindow::ShowWaitState);
    QObject::connect(&worker, &PatchProbeWorker::onPUFoundState, &window, &MainWindow::ShowPUFoundState);
    QObject::connect(&worker, &PatchProbeWorker::onPUNotFoundState, &window, &MainWindow::ShowPUNotFoundState);
    QObject::connect(&worker, &PatchProbeWorker::onPUError, &window, &MainWindow::ShowPUErrorState);
    worker.start();
    const int code = QApplication::exec();
    worker.wait();
    return code;
}
