// The notice in the corner of the work area, with the button that ends the shadowing.
#pragma once

#include <QPoint>
#include <QWidget>

namespace shadow {

class MessageWindow : public QWidget {
    Q_OBJECT

public:
    MessageWindow();

public slots:
    void on_pushButton_clicked();
    void showMessageWindow();
    void hideMessageWindow();

private:
    void buildForm(const QString& noticeText, const QString& buttonText);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    QPoint lastMousePosition_;
    QPoint home_;
};

}  // namespace shadow
