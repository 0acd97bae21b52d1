// Runs the check beside the window, which learns the result through queued signals.
#pragma once

#include <QThread>

namespace vemo::update {

class PatchProbeWorker : public QThread {
    Q_OBJECT

signals:
    void onWaitState();
    void onPUFoundState();
    void onPUNotFoundState();
    void onPUError();

protected:
    void run() override;
};

}  // namespace vemo::update
