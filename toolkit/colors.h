// SPDX-License-Identifier: GPL-3.0-or-later
// The named colours the windows are designed in, as the windowing layer knows them.
#pragma once

#include <QColor>

inline const QColor clBlack{0, 0, 0};
inline const QColor clMaroon{128, 0, 0};
inline const QColor clGray{128, 128, 128};
inline const QColor clSilver{192, 192, 192};
inline const QColor clYellow{255, 255, 0};
inline const QColor clWhite{255, 255, 255};

// System colours follow the desktop's palette.
QColor clBtnFace();
QColor clWindow();
QColor clWindowText();
