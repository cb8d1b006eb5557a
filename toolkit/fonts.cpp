// SPDX-License-Identifier: GPL-3.0-or-later
// Design fonts and the installed families that stand in for them.
#include "fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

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

bool IsInstalled(const QStringList& installed, const QString& family) {
    // A family offered by several foundries is listed once for each, as "Name [Foundry]".
    const QString withFoundry = family + QLatin1String(" [");
    for (const QString& name : installed) {
        if (name.compare(family, Qt::CaseInsensitive) == 0 ||
            name.startsWith(withFoundry, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The first family of the list that is installed, alone. Qt would find the same one by
// itself, but for a missing family it first asks fontconfig for the nearest families
// (some 2.5 M instructions for each family and style), and every font loaded with a list
// of families asks once more. Where none is installed, the whole list goes to Qt.
QStringList ResolvedFamilies(const QString& family) {
    static QHash<QString, QStringList> resolved;
    const auto known = resolved.constFind(family);
    if (known != resolved.constEnd()) {
        return *known;
    }
    QStringList families{family};
    for (const TFallback& fallback : Fallbacks) {
        if (family == QLatin1String(fallback.Family)) {
            families += fallback.Stand_ins;
        }
    }
    const QStringList installed = QFontDatabase::families();
    for (const QString& candidate : std::as_const(families)) {
        if (IsInstalled(installed, candidate)) {
            families = QStringList{candidate};
            break;
        }
    }
    resolved.insert(family, families);
    return families;
}

} // namespace

QFont DesignFont(const QString& family, int pixelHeight, bool bold) {
    QFont font;
    font.setFamilies(ResolvedFamilies(family));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
