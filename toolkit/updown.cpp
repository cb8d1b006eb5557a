// SPDX-License-Identifier: GPL-3.0-or-later
// The up-down control: two arrow buttons, and the Up and Down keys in the bound field,
// stepping a position that is written into the field before the click event.
#include "updown.h"

#include "application.h"
#include "edit.h"

#include <QKeyEvent>
#include <QToolButton>

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), Left_(new QToolButton(this)), Right_(new QToolButton(this)) {
    // The spinner is reached by mouse and by the field's arrow keys, never by Tab.
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton* button : {Left_, Right_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    Left_->setArrowType(Qt::LeftArrow);
    Right_->setArrowType(Qt::RightArrow);
    Left_->setAccessibleName(QStringLiteral("Lager"));
    Right_->setAccessibleName(QStringLiteral("Hoger"));
    // A step reads the field through the owner's hook and raises OnClick: it enters from
    // Qt through the dispatch point, as every handler does.
    connect(Left_, &QToolButton::clicked, this, [this] { Dispatch([this] { Step(-1); }); });
    connect(Right_, &QToolButton::clicked, this, [this] { Dispatch([this] { Step(+1); }); });
}

void TUpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = width() / 2;
    Left_->setGeometry(0, 0, half, height());
    Right_->setGeometry(half, 0, width() - half, height());
}

void TUpDown::SetAssociate(TEdit* edit) {
    if (Associate_) {
        Associate_->removeEventFilter(this);
    }
    Associate_ = edit;
    if (Associate_) {
        Associate_->installEventFilter(this);
    }
}

void TUpDown::SetRange(int min, int max) {
    Min_ = min;
    Max_ = max;
}

void TUpDown::SetPosition(int position) {
    Position_ = position;
}

void TUpDown::Step(int delta) {
    int from = Position_;
    if (Associate_) {
        const QString text = Associate_->text();
        const int shown = ReadNumber ? ReadNumber(text) : text.toInt();
        if (shown >= Min_ && shown <= Max_) {
            from = shown;
        }
    }
    const int to = from + delta;
    if (to < Min_ || to > Max_) {
        return;
    }
    Position_ = to;
    if (Associate_) {
        Associate_->SetText(QString::number(to));
    }
    Dispatch(OnClick);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Dispatch([this, key] { Step(key == Qt::Key_Up ? +1 : -1); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
