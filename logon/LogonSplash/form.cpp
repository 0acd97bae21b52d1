#include "logon/LogonSplash/form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {

constexpr char kFormName[] = "Vlx_MainWindow";
constexpr char kGrey[] = "color: rgb(190, 190, 190);";

template <class Object> Object* named(const char* name, Object* object) {
    object->setObjectName(name);
    return object;
}

// It shows its own name until it gets a text.
QLabel* add_label(QVBoxLayout* column, const char* name, const char* style = "") {
    QLabel* const label = named(name, new QLabel(QCoreApplication::translate(kFormName, name)));
    label->setStyleSheet(style);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return label;
}

}  // namespace

void Ui::Vlx_MainWindow::setupUi(QMainWindow* window) {
    if (window->objectName().isEmpty()) window->setObjectName(kFormName);
    window->resize(803, 603);
    window->setWindowTitle(QCoreApplication::translate(kFormName, "MainWindow"));
    window->setCentralWidget(named("Vlx_MainWindow_centralwidget", new QWidget(window)));

    QVBoxLayout* const column = named("verticalLayout", new QVBoxLayout);
    named("verticalLayout_2", new QVBoxLayout(window->centralWidget()))->addLayout(column);

    topSpacer = new QSpacerItem(20, 400, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(topSpacer);
    ProductLogo = add_label(column, "ProductLogo");
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Minimum));
    ProductName = add_label(column, "ProductName", kGrey);
    ProductVersion = add_label(column, "ProductVersion", kGrey);
    SystemMessage = add_label(column, "SystemMessage", kGrey);
    ErrorMessage = add_label(column, "ErrorMessage");
    Preloader = add_label(column, "Preloader");
}
