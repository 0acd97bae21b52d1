#include "tools/ShadowNotice/worker.h"

#include <QSettings>

#include "tools/ShadowNotice/settings.h"

namespace shadow {
namespace {

constexpr unsigned long kPollIntervalMs = 20;

bool isViewerConnected() {
    return QSettings(R"(HKEY_LOCAL_MACHINE\SYSTEM\VEMO)", QSettings::NativeFormat)
        .value("tvnserver_connected")
        .toBool();
}

bool isOverlayWanted() {
    Settings settings;
    return settings.is(kRemoteInput, "true") && settings.is(kOverlay, "true");
}

}  // namespace

Worker::~Worker() {
    requestInterruption();
    wait();
}

void Worker::run() {
    while (!isInterruptionRequested()) {
        if (isViewerConnected()) {
            followViewer();
        } else {
            msleep(kPollIntervalMs);
        }
    }
}

void Worker::followViewer() {
    emit on_VNCConnected();
    bool overlayShown = false;
    do {
        const bool wanted = isOverlayWanted();
        if (wanted && !overlayShown) emit onShowOverlay();
        if (!wanted && overlayShown) emit onCloseOverlay();
        overlayShown = wanted;
        msleep(kPollIntervalMs);
    } while (isViewerConnected() && !isInterruptionRequested());
    emit onCloseOverlay();
    emit on_VNCDisConnected();
}

}  // namespace shadow
