// ShadowNotice: tells the user that someone is watching the screen, by a small notice or by covering the screen.
#include <QApplication>

#include "hostutil/logging.h"
#include "tools/ShadowNotice/message_window.h"
#include "tools/ShadowNotice/settings.h"
#include "tools/ShadowNotice/veil_window.h"
#include "tools/ShadowNotice/worker.h"

int main(int argc, char* argv[]) {
    using namespace shadow;
    xplogDbg(kLogName, L"\nStart ShadowNotice.exe\n");
    const QApplication application(argc, argv);
    // Whoever closes one notice must still be told of the next viewer.
    QApplication::setQuitOnLastWindowClosed(false);

    MessageWindow notice;
    ShadowVeilWindow veil;
    Worker worker;
    QObject::connect(&worker, &Worker::on_VNCConnected, &notice, &MessageWindow::showMessageWindow);
    QObject::connect(&worker, &Worker::on_VNCDisConnected, &notice, &MessageWindow::hideMessageWindow);
    QObject::connect(&worker, &Worker::onShowOverlay, &veil, &ShadowVeilWindow::showOverlay);
    QObject::connect(&worker, &Worker::onCloseOverlay, &veil, &ShadowVeilWindow::closeOverlay);
    worker.start();
    return QApplication::exec();
}
