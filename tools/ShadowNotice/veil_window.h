// Starts and ends the program that covers the screen. The widget itself is never shown.
#pragma once

#include <QProcess>
#include <QWidget>

namespace shadow {

class ShadowVeilWindow : public QWidget {
    Q_OBJECT

public slots:
    void showOverlay();
    void closeOverlay();

private:
    void startShadowVeil(const QString& picture, int zoomMode);

    QProcess overlay_;
};

}  // namespace shadow
