#pragma once

#include <QLineEdit>

// The filter line above a table: a placeholder naming what it searches, a clear button, and Esc to clear
// it. While it is empty, Esc is left to the window (which may close on it). Down asks to move into the table.
class FilterLine : public QLineEdit
{
    Q_OBJECT

public:
    explicit FilterLine(QWidget *parent = nullptr);

Q_SIGNALS:
    void downPressed();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool clearsOn(const QEvent *event) const;
};
