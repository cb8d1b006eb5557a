// SPDX-License-Identifier: GPL-3.0-or-later
// TUpDown: a pair of arrow buttons bound to an edit field that holds a position between
// a minimum and a maximum.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;
class TEdit;

class TUpDown : public QWidget {
public:
    // Horizontal: the left arrow steps down, the right arrow up.
    explicit TUpDown(QWidget* parent);

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    // With the focus in the field, the Up and Down keys step as well.
    void SetAssociate(TEdit* edit);
    void SetRange(int min, int max);
    void SetPosition(int position);
    int Position() const { return Position_; }

    // One step up (+1) or down (-1). It starts from the number in the field when
    // ReadNumber of its text lies in the range, else from the own position; a step past
    // either end changes nothing and raises nothing. Otherwise the new position is
    // written into the field and OnClick is raised.
    void Step(int delta);

    // How the field's text reads as a number; the owner sets the rule its data follows.
    // Unset, the field is read as plain decimal, and a text that is none counts as 0.
    std::function<int(const QString&)> ReadNumber;

    QToolButton* LeftButton() const { return Left_; }
    QToolButton* RightButton() const { return Right_; }

    std::function<void()> OnClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* Left_;
    QToolButton* Right_;
    TEdit* Associate_ = nullptr;
    int Min_ = 0;
    int Max_ = 100;
    int Position_ = 0;
};
