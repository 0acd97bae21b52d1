// What happens between the boot and the Windows logon screen.
#pragma once

#include <QObject>
#include <QProcess>
#include <string>

namespace vemo::logon {

// Starts the splash; the sequence goes on whether or not that works.
void start_splash(QProcess& splash);

class VemoLogon : public QObject {
public:
    // Runs the whole sequence. While an update or a change of domain is under way it never returns: a restart ends it.
    VemoLogon(QProcess& splash, QObject* parent);

private:
    static std::wstring readGuiText(const wchar_t* name);

    std::wstring chooseStatus();
    static void prepareInfoFiles();
    void waitForBootprepd();
    static void restoreLogonUiDebugger();
    static void terminateWinLogon();

    QProcess& splash_;
    bool update_finished_ = false;
    bool hold_ = false;
};

}  // namespace vemo::logon
