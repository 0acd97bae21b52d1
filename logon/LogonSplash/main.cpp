// LogonSplash covers the screen until LogonLaunch ends it.
#include <QApplication>

#include "hostutil/convenience.h"
#include "logon/LogonSplash/main_window.h"
#include "logon/LogonSplash/message_workers.h"

int main(int, char* argv[]) {
    int only_our_name = 1;
    QApplication application(only_our_name, argv);
    QApplication::addLibraryPath(QString::fromStdWString(vemo::path_of(L"qt_plugins_folder")));

    MainWindow window;
    ErrorMessageWorker errors;
    SystemMessageWorker statuses;
    QObject::connect(&errors, &ErrorMessageWorker::onErrorMessageChanged, &window, &MainWindow::setErrorMessage);
    QObject::connect(&statuses, &SystemMessageWorker::onSystemMessageChanged, &window, &MainWindow::setSystemMessage);
    errors.start();
    statuses.start();
    window.showFullScreen();

    // The loop ends only with the Windows session. The workers never do, and a running QThread must not be destroyed.
    ExitProcess(QApplication::exec());
}
