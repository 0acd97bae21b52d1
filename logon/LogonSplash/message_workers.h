// Threads that each watch one text of the splash's registry key and pass on every state of it that is not empty.
// They run until the process ends.
#pragma once

#include <QString>
#include <QThread>

class ErrorMessageWorker : public QThread {
    Q_OBJECT

signals:
    void onErrorMessageChanged(QString message);

protected:
    void run() override;
};

class SystemMessageWorker : public QThread {
    Q_OBJECT

signals:
    void onSystemMessageChanged(QString message);

protected:
    void run() override;
};
