// SPDX-License-Identifier: GPL-3.0-or-later
// TSingleLineValidator: makes a QLineEdit a single-line field for what the user types or
// pastes (see singleline.h), with its owner's input rule if it has one, before the field
// shows the text or reports the change. Texts the program writes with SetProgramText are
// taken as they are, control characters and all, so that a field shows and gives back
// exactly what the program put there.
#pragma once

#include "singleline.h"

#include <QString>
#include <QValidator>

class QLineEdit;

class TSingleLineValidator : public QValidator {
public:
    // Installs a validator on `field`, owned by it.
    static void Install(QLineEdit* field);
    // Sets `field`'s text as the program's, untouched by the single-line rules.
    static void SetProgramText(QLineEdit* field, const QString& text);
    // What the user enters into `field` from now on also passes through `rule`.
    static void SetRule(QLineEdit* field, TInputRule rule);

    State validate(QString& input, int& pos) const override;

private:
    explicit TSingleLineValidator(QLineEdit* field);
    static TSingleLineValidator* Of(QLineEdit* field);

    // The field's text before the change being validated.
    QString Shown_;
    bool ProgramWriting_ = false;
    TInputRule Rule_;
    mutable TEnteredRun Run_;
    // The text this validator made of the change under way, which the field validates
    // once more as it takes it.
    mutable QString Made_;
};
