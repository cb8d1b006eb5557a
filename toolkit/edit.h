// SPDX-License-Identifier: GPL-3.0-or-later
// TEdit: a one-line edit field with a change event and no length limit. What the user
// types or pastes is made one line (singleline.h); what the program sets is kept as is.
#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent);

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    QString Text() const { return text(); }
    // Raises OnChange when the text changes, as typing does; when that fails, its error
    // is thrown from here.
    void SetText(const QString& text);
    // A hint shown while the pointer rests on the field; also its accessible description.
    void SetHint(const QString& hint);
    void SetBorder(bool border) { setFrame(border); }

    // Raised on every change of the text: typed, deleted, pasted, cut or set.
    std::function<void()> OnChange;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool FontPending_ = false;
};
