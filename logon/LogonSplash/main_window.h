// The splash window. Its sizes follow the height of the screen, and it cannot be closed.
#pragma once

#include <QMainWindow>
#include <QMovie>

#include "logon/LogonSplash/form.h"

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();

public slots:
    void setErrorMessage(const QString& message);
    void setSystemMessage(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::Vlx_MainWindow ui_;
    int screen_height_;
    QMovie preloader_;
};
