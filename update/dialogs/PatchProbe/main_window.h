// The check window: a wait state with its animation, then one of three results.
#pragma once

#include <QDialog>
#include <QMovie>
#include <QString>

#include "update/dialogs/PatchProbe/form.h"

namespace vemo::update {

class MainWindow : public QDialog {
    Q_OBJECT

public:
    MainWindow();

public slots:
    void ShowWaitState();
    void ShowPUFoundState();
    void ShowPUNotFoundState();
    void ShowPUErrorState();

private slots:
    // Found by their names, after the buttons.
    void on_ButtonOK_clicked();
    void on_ButtonCancel_clicked();
    void on_ButtonClose_clicked();

private:
    void readTexts();
    void showResult(const char* picture, const QString& text);

    Ui::PuCheck_MainWindow ui_;
    QMovie loading_;
    QString waitText_, noUpdatesText_, updatesText_, errorText_;
};

}  // namespace vemo::update
