// SPDX-License-Identifier: GPL-3.0-or-later
// The accessibility events Qt sends for one object, recorded while the recorder lives:
// it takes Qt's update handler when made and gives the previous one back at its end, also
// when a failed check leaves the test early.
#pragma once

#include <QAccessible>
#include <QList>

class QObject;

struct TSeenEvent {
    QAccessible::Event Type;
    int Child;
};

class TAccessibilityEvents {
public:
    explicit TAccessibilityEvents(QObject* watched);
    ~TAccessibilityEvents();
    TAccessibilityEvents(const TAccessibilityEvents&) = delete;
    TAccessibilityEvents& operator=(const TAccessibilityEvents&) = delete;

    // The events of the watched object so far, oldest first.
    QList<TSeenEvent> Events;
    int CountOf(QAccessible::Event type) const;

private:
    static void Record(QAccessibleEvent* event);

    QAccessible::UpdateHandler Previous_;
};
