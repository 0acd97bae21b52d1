#include "logon/LogonLaunch/vemo_logon.h"

#include <QDebug>
#include <QFile>
#include <QThread>

#include "hostutil/convenience.h"
#include "hostutil/system.h"
#include "logon/common/splash_channel.h"

namespace vemo::logon {
namespace {

// A marker that keeps the device at the splash until it restarts.
struct Hold {
    const wchar_t* marker;
    const wchar_t* status;
    bool update_finished = false;
};

// The first whose marker exists wins.
constexpr Hold kHolds[] = {
    {L"update_message", L"msg_partial_update_run"}, {L"upd_finish_ini", L"msg_partial_update_complete", true},
    {L"join_domain_ini", L"msg_domain_join"},       {L"leave_domain_ini", L"msg_domain_leave"},
    {L"reset_domain_ini", L"msg_domain_reset"},
};

constexpr wchar_t kLogonUiKey[] =
    LR"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\LogonUI.exe)";
// The logon host has the system's own width, so its entry lies in the 64-bit view of a 64-bit Windows, which this
// 32-bit program must name. A 32-bit Windows has one view and ignores the flag.
constexpr RegView kLogonUiView = RegView::x64;

constexpr int kSplashTimeoutMs = 30'000;
constexpr int kBootServiceWaitSeconds = 301;
constexpr int kUpdatePollSeconds = 5;
constexpr int kOrderlyRestartSeconds = 10;

QString path(const wchar_t* key) { return QString::fromStdWString(path_of(key)); }

QString quotePath(const QString& path) { return '"' + path + '"'; }

bool exists(const wchar_t* key) { return QFile::exists(path(key)); }

// An existing file stays as it is.
void touch_file(const QString& file) { QFile(file).open(QIODevice::ReadWrite); }
void touch(const wchar_t* key) { touch_file(path(key)); }

// Runs a program to its end. A start that fails is tried again: while the system is short of resources for a
// moment, Wine's process creation fails with ERROR_INTERNAL_ERROR, which says nothing about the program.
int execute(const QString& program, const QStringList& arguments) {
    constexpr int kNotStarted = -2, kStartAttempts = 3;
    int result = kNotStarted;
    for (int attempt = 0; attempt < kStartAttempts && result == kNotStarted; ++attempt)
        result = QProcess::execute(program, arguments);
    return result;
}

}  // namespace

void start_splash(QProcess& splash) {
    const QString program = path(L"LogonSplash_exe");
    qDebug() << "logonSplashExeCommand: " << quotePath(program);
    splash.start(program, QStringList());
    splash.waitForStarted(kSplashTimeoutMs);
}

VemoLogon::VemoLogon(QProcess& splash, QObject* parent) : QObject(parent), splash_(splash) {
    write_text(HKEY_LOCAL_MACHINE, kSplashKey, kSystemMessage, chooseStatus(), kSplashView);
    prepareInfoFiles();
    waitForBootprepd();
    restoreLogonUiDebugger();
    terminateWinLogon();
}

std::wstring VemoLogon::readGuiText(const wchar_t* name) { return splash_text(name); }

std::wstring VemoLogon::chooseStatus() {
    for (const Hold& hold : kHolds) {
        if (!exists(hold.marker)) continue;
        hold_ = true;
        update_finished_ = hold.update_finished;
        return readGuiText(hold.status);
    }
    return readGuiText(L"msg_status_title") + L"<br>" + readGuiText(L"msg_vemo_prepare");
}

void VemoLogon::prepareInfoFiles() {
    if (!exists(L"machinefacts_ini")) {
        // The logon goes on without the file, but the log says why it is missing.
        if (const int result = execute(path(L"MachineFacts_exe"), {}); result != 0)
            qDebug() << "MachineFacts.exe ended with" << result;
    }
    // The boot service and the agent wait for this marker, which a system without a path table keeps at a fixed
    // place.
    touch_file(QString::fromStdWString(path_of(L"systeminfo_ini", L"Z:\\systeminfo.ini")));
    execute(path(L"uptime_exe"), {"/s"});
}

void VemoLogon::waitForBootprepd() {
    qDebug() << "bootprepd_running_ini: " << path(L"bootprepd_running_ini");
    if (update_finished_) {
        while (exists(L"upd_finish_ini")) QThread::sleep(kUpdatePollSeconds);
        touch(L"part_upd_final_reboot_ini");
    }
    if (hold_) Sleep(INFINITE);

    for (int waited = 0; waited < kBootServiceWaitSeconds && !exists(L"bootprepd_running_ini"); ++waited)
        QThread::sleep(1);
    qDebug() << "Kill LogonSplash.exe";
    splash_.kill();
    splash_.waitForFinished(kSplashTimeoutMs);
}

void VemoLogon::restoreLogonUiDebugger() {
    const std::optional<RegValue> saved = read_value(HKEY_LOCAL_MACHINE, kLogonUiKey, L"debugger3RD", kLogonUiView);
    if (!saved) {
        delete_key_tree(HKEY_LOCAL_MACHINE, kLogonUiKey, kLogonUiView);
        return;
    }
    // Either way the entry must stop naming this program, or no logon screen would ever come.
    const bool restored =
        write_text(HKEY_LOCAL_MACHINE, kLogonUiKey, L"debugger", saved->text(), kLogonUiView) == ERROR_SUCCESS;
    delete_value(HKEY_LOCAL_MACHINE, kLogonUiKey, restored ? L"debugger3RD" : L"debugger", kLogonUiView);
}

// Windows then starts a new logon process, with the normal logon screen.
void VemoLogon::terminateWinLogon() {
    const QString reaper = path(L"procreaper_exe"), winlogon = path(L"winlogon_exe");
    qDebug() << "procreaperExeCommand: " << quotePath(reaper) + ' ' + winlogon;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (execute(reaper, {winlogon}) == 0) return;
    }
    winsys_shutdown(0, TRUE);
    QThread::sleep(kOrderlyRestartSeconds);
    winsys_hard_reboot();
}

}  // namespace vemo::logon
