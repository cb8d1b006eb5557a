// SPDX-License-Identifier: GPL-3.0-or-later
// Design fonts and the installed families that stand in for them.
#include "fonts.h"

#include <QStringList>

#include <utility>

namespace {

struct TFallback {
    const char* Family;
    QStringList Stand_ins;
};

const TFallback Fallbacks[] = {
    {"MS Sans Serif", {"Liberation Sans", "Arial", "DejaVu Sans"}},
    {"Courier", {"Liberation Mono", "Courier New", "DejaVu Sans Mono"}},
    {"Small Fonts", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans Condensed"}},
};

} // namespace

QFont DesignFont(const QString& family, int pixelHeight, bool bold) {
    QStringList families{family};
    for (const TFallback& fallback : Fallbacks) {
        if (family == QLatin1String(fallback.Family)) {
            families += fallback.Stand_ins;
        }
    }
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
