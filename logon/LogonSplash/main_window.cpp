#include "logon/LogonSplash/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSpacerItem>
#include <QSvgRenderer>

#include "logon/common/splash_channel.h"

namespace {

// The screen's height is divided by these.
constexpr int kProductFontShare = 80, kMessageFontShare = 75, kLogoShare = 8, kTopShare = 4;
constexpr int kFontWeight = 203;

QString channel_text(const wchar_t* name) { return QString::fromStdWString(vemo::logon::splash_text(name)); }

QString firmware_version() {
    return QString::fromStdWString(
        vemo::read_text(HKEY_LOCAL_MACHINE, LR"(SYSTEM\VEMO)", L"FirmwareVersion").value_or(L""));
}

void show_line(QLabel* label, const QString& text, int point_size) {
    label->setText(text);
    label->setFont(QFont("Arial", point_size, kFontWeight));
    label->show();
}

QPixmap render_square(const QString& svg_file, int side) {
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QSvgRenderer(svg_file).render(&painter, picture.rect());
    return picture;
}

}  // namespace

MainWindow::MainWindow()
    : QMainWindow(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      screen_height_(QGuiApplication::primaryScreen()->geometry().height()),
      preloader_(channel_text(L"preloader")) {
    setStyleSheet("background-color:black");
    ui_.setupUi(this);

    show_line(ui_.ProductName, channel_text(L"productname"), screen_height_ / kProductFontShare);
    show_line(ui_.ProductVersion, firmware_version(), screen_height_ / kProductFontShare);
    ui_.Preloader->setMovie(&preloader_);
    preloader_.start();
    ui_.topSpacer->changeSize(20, screen_height_ / kTopShare, QSizePolicy::Minimum, QSizePolicy::Minimum);
    ui_.ErrorMessage->hide();
    ui_.ProductLogo->setPixmap(render_square(channel_text(L"productlogo"), screen_height_ / kLogoShare));
}

void MainWindow::setErrorMessage(const QString& message) {
    ui_.ErrorMessage->setStyleSheet("QLabel{color:red;}");
    show_line(ui_.ErrorMessage, message, screen_height_ / kMessageFontShare);
}

void MainWindow::setSystemMessage(const QString& message) {
    show_line(ui_.SystemMessage, message, screen_height_ / kMessageFontShare);
}

void MainWindow::closeEvent(QCloseEvent* event) { event->ignore(); }
