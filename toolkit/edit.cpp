// SPDX-License-Identifier: GPL-3.0-or-later
// Edit fields: QLineEdit's text limit lifted and the change event routed through the
// dispatch point.
#include "edit.h"

#include "application.h"
#include "singlelinevalidator.h"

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
