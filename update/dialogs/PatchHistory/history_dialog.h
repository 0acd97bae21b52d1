// The window that lists the installed packages.
#pragma once

#include <QDialog>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Ui {

class pupd_dialog {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QTableWidget* table = nullptr;

    // The widgets belong to the window.
    void setupUi(QDialog* window);
};

}  // namespace Ui

namespace vemo::update {

class Pupd_dialog : public QDialog {
    Q_OBJECT

public:
    Pupd_dialog();

private:
    void fillTable();

    Ui::pupd_dialog ui_;
};

}  // namespace vemo::update
