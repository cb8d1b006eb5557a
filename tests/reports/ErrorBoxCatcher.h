// Catches the standard error box that a handler run through the dispatch point shows:
// records its title, text and icon, lets the test look at the program while the box is
// up, and closes it with a real press of Return, as a user would.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <functional>

namespace reporttest {

class ErrorBoxCatcher {
public:
    // Starts watching; `whileShown` runs once, while the box is on the screen.
    explicit ErrorBoxCatcher(std::function<void()> whileShown = {});

    bool Caught() const { return Caught_; }
    QString Title() const { return Title_; }
    QString Text() const { return Text_; }
    QMessageBox::Icon Icon() const { return Icon_; }

private:
    void Look();

    QTimer Timer_;
    std::function<void()> WhileShown_;
    bool Caught_ = false;
    QString Title_;
    QString Text_;
    QMessageBox::Icon Icon_ = QMessageBox::NoIcon;
};

} // namespace reporttest
