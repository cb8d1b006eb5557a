// SPDX-License-Identifier: GPL-3.0-or-later
// The single-line rules applied inside QLineEdit's own change handling: a validator may
// rewrite the text it is shown, and the field then takes the rewritten text before it
// draws or raises textEdited and textChanged.
#include "singlelinevalidator.h"

#include "singleline.h"

#include <QLineEdit>

TSingleLineValidator::TSingleLineValidator(QLineEdit* field) : QValidator(field) {
    Shown_ = field->text();
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { Shown_ = text; });
}

void TSingleLineValidator::Install(QLineEdit* field) {
    field->setValidator(new TSingleLineValidator(field));
}

void TSingleLineValidator::SetProgramText(QLineEdit* field, const QString& text) {
    auto* validator = const_cast<TSingleLineValidator*>(
        dynamic_cast<const TSingleLineValidator*>(field->validator()));
    if (!validator) {
        field->setText(text);
        return;
    }
    validator->ProgramWriting_ = true;
    field->setText(text);
    validator->ProgramWriting_ = false;
    validator->Shown_ = field->text();
}

QValidator::State TSingleLineValidator::validate(QString& input, int& pos) const {
    if (!ProgramWriting_ && input != Shown_) {
        input = TypedSingleLine(Shown_, input, pos);
    }
    return Acceptable;
}
