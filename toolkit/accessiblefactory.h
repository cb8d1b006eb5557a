// SPDX-License-Identifier: GPL-3.0-or-later
// The accessible interfaces of the self-drawn controls (the string grid's table and the
// list box's list), given to Qt through one factory so that they take the place of the
// generic widget interface that Qt would otherwise give these controls.
#pragma once

class QWidget;

// Installs the factory once. Called by each self-drawn control at the end of its
// constructor; while an assistive tool listens, an interface Qt made for the control
// before it was complete is replaced by its own.
void InstallAccessibleInterface(QWidget* control);
