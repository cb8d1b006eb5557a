// SPDX-License-Identifier: GPL-3.0-or-later
// The single-line rules applied inside QLineEdit's own change handling: a validator may
// rewrite the text it is shown, and the field then takes the rewritten text before it
// draws or raises textEdited and textChanged.
#include "singlelinevalidator.h"

#include <QLineEdit>

#include <utility>

TSingleLineValidator::TSingleLineValidator(QLineEdit* field) : QValidator(field) {
    Shown_ = field->text();
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        Shown_ = text;
        Made_.clear();
    });
}

void TSingleLineValidator::Install(QLineEdit* field) {
    field->setValidator(new TSingleLineValidator(field));
}

TSingleLineValidator* TSingleLineValidator::Of(QLineEdit* field) {
    return const_cast<TSingleLineValidator*>(
        dynamic_cast<const TSingleLineValidator*>(field->validator()));
}

void TSingleLineValidator::SetProgramText(QLineEdit* field, const QString& text) {
    TSingleLineValidator* validator = Of(field);
    if (!validator) {
        field->setText(text);
        return;
    }
    validator->ProgramWriting_ = true;
    field->setText(text);
    validator->ProgramWriting_ = false;
    validator->Shown_ = field->text();
    validator->Run_ = {};
}

void TSingleLineValidator::SetRule(QLineEdit* field, TInputRule rule) {
    if (TSingleLineValidator* validator = Of(field)) {
        validator->Rule_ = std::move(rule);
    }
}

QValidator::State TSingleLineValidator::validate(QString& input, int& pos) const {
    if (!ProgramWriting_ && input != Shown_ && (Made_.isNull() || input != Made_)) {
        input = TypedSingleLine(Shown_, input, pos, Rule_, &Run_);
        Made_ = input;
    }
    return Acceptable;
}
