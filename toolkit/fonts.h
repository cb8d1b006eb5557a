// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts by design family name and pixel height, falling back to the nearest installed
// families at the same height when the design family is missing.
#pragma once

#include <QFont>
#include <QString>

// "MS Sans Serif", "Courier" and "Small Fonts" have fallbacks; any other family is
// asked for as it is.
QFont DesignFont(const QString& family, int pixelHeight, bool bold = false);
