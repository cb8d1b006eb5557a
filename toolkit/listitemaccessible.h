// SPDX-License-Identifier: GPL-3.0-or-later
// TListItemAccessible: one row of a list box for assistive tools: a list item whose name
// is the row's text, with its place on the screen and its selection and focus.
#pragma once

#include "leafaccessible.h"

#include <QAccessibleInterface>
#include <QPointer>

class TListBox;

class TListItemAccessible : public TLeafAccessible {
public:
    TListItemAccessible(TListBox* list, int index);

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    int Index() const { return Index_; }

private:
    QPointer<TListBox> List_;
    int Index_;
};
