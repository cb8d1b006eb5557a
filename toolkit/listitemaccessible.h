// SPDX-License-Identifier: GPL-3.0-or-later
// TListItemAccessible: one row of a list box for assistive tools: a list item whose name
// is the row's text, with its place on the screen and its selection and focus.
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class TListBox;

class TListItemAccessible : public QAccessibleInterface {
public:
    TListItemAccessible(TListBox* list, int index);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    int Index() const { return Index_; }

private:
    QPointer<TListBox> List_;
    int Index_;
};
