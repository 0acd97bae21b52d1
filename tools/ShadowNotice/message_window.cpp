#include "tools/ShadowNotice/message_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/command_line.h"
#include "base/process.h"
#include "hostutil/logging.h"
#include "hostutil/path_table.h"
#include "tools/ShadowNotice/settings.h"

namespace shadow {
namespace {

constexpr int kDistanceFromCorner = 20;

struct Texts {
    QString notice;
    QString button;
};

Texts readTexts() {
    Settings settings;
    const QString language = settings.value("userinterface.language").value_or("en_US");
    const auto text = [&](const std::string& name, const char* fallback) {
        return settings.displayName("userinterface.message.vncserver." + name, language).value_or(fallback);
    };
    return {text("shadowing_message", "Currently being shadowed."), text("disconnect_button_message", "Disconnect")};
}

QPoint cornerOfWorkArea() {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return {area.right, area.bottom};
}

bool disconnectViewers() {
    const std::wstring command =
        vemo::command_line(keyvallist_ValueByKey(L"tvnserver"), {L"-controlservice", L"-disconnectall"});
    if (vemo::run_process(command) == 0u) return true;
    xplogErr(kLogName, L"%s failed!", command.c_str());
    return false;
}

}  // namespace

// As a sub-window without a parent it has no taskbar button.
MessageWindow::MessageWindow() : QWidget(nullptr, Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    const Texts texts = readTexts();
    buildForm(texts.notice, texts.button);
    adjustSize();
    home_ = cornerOfWorkArea() - QPoint(width() + kDistanceFromCorner, height() + kDistanceFromCorner);
    move(home_);
}

// The widgets and the layout belong to their Qt parent.
void MessageWindow::buildForm(const QString& noticeText, const QString& buttonText) {
    const QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setObjectName("QtShadowNoticeClass");
    setWindowTitle("QTTest");
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(93, 60);
    setSizePolicy(policy);
    setStyleSheet("background-color: rgb(220, 220, 220);");

    auto* label = new QLabel(noticeText, this);
    label->setObjectName("label");
    label->setSizePolicy(policy);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);

    auto* pushButton = new QPushButton(buttonText, this);
    pushButton->setObjectName("pushButton");
    pushButton->setSizePolicy(policy);
    pushButton->setLayoutDirection(Qt::LeftToRight);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout->addWidget(label);
    verticalLayout->addWidget(pushButton, 0, Qt::AlignHCenter);
    QMetaObject::connectSlotsByName(this);
}

// After a failure the notice stays, or the user would believe that the viewer is gone.
void MessageWindow::on_pushButton_clicked() {
    if (disconnectViewers()) hide();
}

void MessageWindow::showMessageWindow() {
    move(home_);
    if (Settings().is(kOverlay, "false")) show();
}

void MessageWindow::hideMessageWindow() { hide(); }

void MessageWindow::mousePressEvent(QMouseEvent* event) { lastMousePosition_ = event->globalPos(); }

void MessageWindow::mouseMoveEvent(QMouseEvent* event) {
    move(pos() + event->globalPos() - lastMousePosition_);
    lastMousePosition_ = event->globalPos();
}

}  // namespace shadow
