// The thread that watches for a viewer, and for the settings that call for the overlay.
#pragma once

#include <QThread>

namespace shadow {

class Worker : public QThread {
    Q_OBJECT

public:
    ~Worker() override;

signals:
    void onShowOverlay();
    void onCloseOverlay();
    void on_VNCConnected();
    void on_VNCDisConnected();

private:
    void run() override;
    // Returns when the viewer has gone.
    void followViewer();
};

}  // namespace shadow
