// The check window's widgets and their layout.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace Ui {

class PuCheck_MainWindow {
public:
    QLabel* labelPuStatus = nullptr;
    QLabel* labelWait = nullptr;
    QPushButton* ButtonClose = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

    // The widgets belong to the window.
    void setupUi(QDialog* window);
};

}  // namespace Ui
