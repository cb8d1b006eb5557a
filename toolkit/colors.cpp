// SPDX-License-Identifier: GPL-3.0-or-later
// The system colours, taken from the application's palette.
#include "colors.h"

#include <QApplication>
#include <QPalette>

QColor clBtnFace() {
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}
QColor clWindow() {
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}
QColor clWindowText() {
    return QApplication::palette().color(QPalette::Active, QPalette::Text);
}
