// SPDX-License-Identifier: GPL-3.0-or-later
// TLeafAccessible: what every part of a widget that assistive tools see as an item of its
// own shares: it has no object and no children, and its text is not set from outside.
#pragma once

#include <QAccessibleInterface>

class TLeafAccessible : public QAccessibleInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
};
