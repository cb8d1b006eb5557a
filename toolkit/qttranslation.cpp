// SPDX-License-Identifier: GPL-3.0-or-later
// Loading Qt's translation of its own texts.
#include "qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

std::unique_ptr<QTranslator> InstallQtTranslation(const QString& language, const QString& folder) {
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>();
    // A file name, not a locale: the desktop's language must not choose another one.
    if (!translator->load(QStringLiteral("qtbase_") + language, from) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    return translator;
}
