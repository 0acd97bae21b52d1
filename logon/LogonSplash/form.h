// The widgets of the splash: one centred column of labels. The window owns them.
#pragma once

class QLabel;
class QMainWindow;
class QSpacerItem;

namespace Ui {

struct Vlx_MainWindow {
    void setupUi(QMainWindow* window);

    QSpacerItem* topSpacer = nullptr;
    QLabel* ProductLogo = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* ProductVersion = nullptr;
    QLabel* SystemMessage = nullptr;
    QLabel* ErrorMessage = nullptr;
    QLabel* Preloader = nullptr;
};

}  // namespace Ui
