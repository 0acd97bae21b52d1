#include "update/dialogs/PatchProbe/form.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {

void PuCheck_MainWindow::setupUi(QDialog* window) {
    window->setObjectName("PuCheck_MainWindow");
    window->setFixedSize(380, 150);
    window->setWindowTitle("Search for Updates ...");

    labelPuStatus = new QLabel("Updates", window);
    labelPuStatus->setObjectName("labelPuStatus");
    QFont font = labelPuStatus->font();
    font.setPointSize(10);
    labelPuStatus->setFont(font);
    labelPuStatus->setWordWrap(true);

    labelWait = new QLabel("WaitMovie", window);
    labelWait->setObjectName("labelWait");
    labelWait->setAlignment(Qt::AlignCenter);

    auto* status = new QHBoxLayout;
    status->addWidget(labelPuStatus);
    status->addItem(new QSpacerItem(138, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    status->addWidget(labelWait);

    const auto button = [&](const char* name, const char* text) {
        auto* created = new QPushButton(text, window);
        created->setObjectName(name);
        return created;
    };
    ButtonClose = button("ButtonClose", "Close");
    ButtonOK = button("ButtonOK", "OK");
    ButtonCancel = button("ButtonCancel", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(window);
    layout->addLayout(status);
    layout->addLayout(buttons);
}

}  // namespace Ui
