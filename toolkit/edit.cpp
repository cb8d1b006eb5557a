// SPDX-License-Identifier: GPL-3.0-or-later
// Edit fields: QLineEdit's text limit lifted and the change event routed through the
// dispatch point.
#include "edit.h"

#include "application.h"
#include "singlelinevalidator.h"

#include <QEvent>

#include <limits>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    TSingleLineValidator::Install(this);
    connect(this, &QLineEdit::textChanged, this, [this] { Dispatch(OnChange); });
}

void TEdit::SetHint(const QString& hint) {
    setToolTip(hint);
    setAccessibleDescription(hint);
}

void TEdit::SetText(const QString& text) {
    TSingleLineValidator::SetProgramText(this, text);
    RaiseNestedFailure();
}

// A field of a hidden window takes a font of its own into its text layout when it is
// first shown: laying out its text loads that font, which the report windows' fields
// would otherwise do at every start of the program for a window that may never be shown
// (2.5 M instructions of the start-up's 78 M, 0.1 to 0.3 ms of CPU time).
// The field's font itself, and what it measures, change at once.
void TEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange && !isVisible()) {
        FontPending_ = true;
        QWidget::changeEvent(event);
        return;
    }
    QLineEdit::changeEvent(event);
}

void TEdit::showEvent(QShowEvent* event) {
    if (FontPending_) {
        FontPending_ = false;
        QEvent fontChange(QEvent::FontChange);
        QLineEdit::changeEvent(&fontChange);
    }
    QLineEdit::showEvent(event);
}
