// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder of one object's accessibility events (AccessibilityEvents.h).
#include "AccessibilityEvents.h"

#include <QAccessibleEvent>

#include <algorithm>

namespace {

// Qt's update handler is a plain function: the one recorder at a time is reached here.
QObject* Watched = nullptr;
QList<TSeenEvent>* Seen = nullptr;

} // namespace

TAccessibilityEvents::TAccessibilityEvents(QObject* watched) {
    Watched = watched;
    Seen = &Events;
    Previous_ = QAccessible::installUpdateHandler(&Record);
}

TAccessibilityEvents::~TAccessibilityEvents() {
    QAccessible::installUpdateHandler(Previous_);
    Seen = nullptr;
    Watched = nullptr;
}

int TAccessibilityEvents::CountOf(QAccessible::Event type) const {
    return int(std::count_if(Events.begin(), Events.end(),
                             [type](const TSeenEvent& seen) { return seen.Type == type; }));
}

void TAccessibilityEvents::Record(QAccessibleEvent* event) {
    if (Seen && event->object() == Watched) {
        *Seen << TSeenEvent{event->type(), event->child()};
    }
}
