#include "tools/ShadowNotice/veil_window.h"

#include <QDebug>

#include "hostutil/path_table.h"
#include "tools/ShadowNotice/settings.h"

namespace shadow {

void ShadowVeilWindow::showOverlay() {
    Settings settings;
    if (!settings.is(kOverlay, "true")) return;
    const QString picture = settings.value(kOverlayPicture).value_or("");
    startShadowVeil(picture, settings.value(kOverlayZoomMode).value_or("").toInt());
}

void ShadowVeilWindow::closeOverlay() {
    constexpr int kPatienceMs = 30'000;
    overlay_.kill();
    overlay_.waitForFinished(kPatienceMs);
}

void ShadowVeilWindow::startShadowVeil(const QString& picture, int zoomMode) {
    overlay_.start(QString::fromWCharArray(keyvallist_ValueByKey(L"shadowveil_exe")),
                   {"-f", picture, "-d", QString::number(zoomMode)});
    qDebug() << overlay_.program() << overlay_.arguments();
}

}  // namespace shadow
