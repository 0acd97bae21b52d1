// LogonLaunch runs in the place of the logon screen until the device is ready for its user.
#include <QCoreApplication>

#include "hostutil/logging.h"
#include "logon/LogonLaunch/vemo_logon.h"
#include "tools/common/instance_lock.h"

int main(int argc, char* argv[]) {
    xplogDbg(L"LogonLaunch", L"\nStart VemoLogon.exe\n");
    InstanceLock lock("cngh_nqafks_luf");
    if (!lock.claim()) return -1;

    QCoreApplication application(argc, argv);
    QProcess logonSplashProcess;
    vemo::logon::start_splash(logonSplashProcess);
    const vemo::logon::VemoLogon sequence(logonSplashProcess, &application);
    return QCoreApplication::exec();
}
