#include "update/dialogs/PatchProbe/main_window.h"

#include <QPixmap>
#include <QSettings>

#include "base/command_line.h"
#include "base/process.h"
#include "cfgstore/client/session.h"
#include "hostutil/label.h"
#include "hostutil/logging.h"
#include "hostutil/path_table.h"
#include "update/dialogs/PatchProbe/check.h"

namespace vemo::update {
namespace {

constexpr char kTexts[] = "userinterface.partial_update.displaynames.";

// The pictures' files, in the program's own registry view.
QString picture(const char* name) {
    const QSettings pictures("HKEY_LOCAL_MACHINE\\SOFTWARE\\VEMO\\AGENT\\PuCheck", QSettings::NativeFormat);
    return pictures.value(name).toString();
}

QString label(const std::string& path, const std::wstring& language, const wchar_t* fallback) {
    return QString::fromWCharArray(getLabel(from_utf8(path).c_str(), language.c_str(), fallback));
}

}  // namespace

MainWindow::MainWindow() {
    ui_.setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    readTexts();
    ui_.ButtonOK->setEnabled(false);
    ui_.ButtonCancel->setEnabled(false);
    loading_.setFileName(picture("loading"));
    setWindowIcon(QIcon(picture("icon")));
    QMetaObject::connectSlotsByName(this);
}

void MainWindow::readTexts() {
    cfg::Session store;
    if (!store) {
        xplogErr(kLogName, L"getsetup_open failed! err: %i", store.opened().code());
        return;
    }
    const cfg::Reading<std::wstring> read = store.get(std::wstring(L"userinterface.language"));
    if (!read) xplogErr(kLogName, L"getsetup_getvalue %s failed! err: %i", L"userinterface.language", read.code());
    const std::wstring language = read.value_or(L"en_US");
    store.close();

    const std::string texts = kTexts;
    waitText_ = label(texts + "check_for_updates", language, L"Check for updates ...");
    noUpdatesText_ = label(texts + "no_updates_available", language, L"No updates available");
    updatesText_ =
        label(texts + "updates_available", language, L"Updates available. Do you want to apply the updates now?");
    errorText_ = label(texts + "check_for_updates_error", language, L"ERROR: Check for updates has been failed.");
    ui_.ButtonClose->setText(label("userinterface.message.devicetray.closebutton", language, L"Close"));
    ui_.ButtonCancel->setText(label("userinterface.message.cancel", language, L"Cancel"));
    ui_.ButtonOK->setText(label("userinterface.message.ok", language, L"OK"));
}

void MainWindow::ShowWaitState() {
    ui_.labelWait->setMovie(&loading_);
    loading_.start();
    ui_.labelPuStatus->setText(waitText_);
    setWindowTitle(waitText_);
}

void MainWindow::showResult(const char* name, const QString& text) {
    loading_.stop();
    ui_.labelWait->setPixmap(QPixmap(picture(name)));
    ui_.labelPuStatus->setText(text);
    setWindowTitle(text);
}

void MainWindow::ShowPUFoundState() {
    showResult("found", updatesText_);
    ui_.ButtonClose->setEnabled(false);
    ui_.ButtonOK->setEnabled(true);
    ui_.ButtonCancel->setEnabled(true);
    ui_.ButtonOK->setFocus();
}

void MainWindow::ShowPUNotFoundState() { showResult("notfound", noUpdatesText_); }

void MainWindow::ShowPUErrorState() { showResult("error", errorText_); }

void MainWindow::on_ButtonOK_clicked() {
    if (!Process::start(quote_argument(keyvallist_ValueByKey(L"patchrun_exe"))))
        xplogErr(kLogName, L"%s did not start", keyvallist_ValueByKey(L"patchrun_exe"));
    close();
}

void MainWindow::on_ButtonCancel_clicked() { close(); }

void MainWindow::on_ButtonClose_clicked() { close(); }

}  // namespace vemo::update
