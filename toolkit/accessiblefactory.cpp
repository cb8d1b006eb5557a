// SPDX-License-Identifier: GPL-3.0-or-later
// The one accessibility factory of the toolkit's self-drawn controls.
#include "accessiblefactory.h"

#include "gridaccessible.h"
#include "listbox.h"
#include "listboxaccessible.h"
#include "stringgrid.h"

#include <QAccessible>
#include <QWidget>

namespace {

// Tells the controls apart by their dynamic type. Null for any other object lets Qt go on to its
// other factories.
QAccessibleInterface* ControlInterface(const QString&, QObject* object) {
    if (auto* grid = dynamic_cast<TStringGrid*>(object)) {
        return new TGridAccessible(grid);
    }
    if (auto* list = dynamic_cast<TListBox*>(object)) {
        return new TListBoxAccessible(list);
    }
    return nullptr;
}

bool IsOwnInterface(QAccessibleInterface* iface) {
    return dynamic_cast<TGridAccessible*>(iface) || dynamic_cast<TListBoxAccessible*>(iface);
}

} // namespace

void InstallAccessibleInterface(QWidget* control) {
    // The static's initialiser runs at the first control only, so later controls add no second
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(&ControlInterface);
        return true;
    }();
    (void)installed;
    if (QAccessible::isActive()) {
        // The query creates and caches an interface if there is none. Deleting a generic one from
        // the cache makes Qt's next query ask the factory again.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        if (iface && !IsOwnInterface(iface)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
    }
}
