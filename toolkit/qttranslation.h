// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (the edit fields' context menus, the standard buttons) in the program's
// language rather than the desktop's, from the translation Qt installs with it.
#pragma once

#include <QString>
#include <QTranslator>

#include <memory>

// Installs Qt's translation for `language` ("nl") from `folder`, by default where Qt's
// translations are installed, and returns it: it stays in force while it lives. Null,
// silently, when there is no such translation; Qt's texts then stay English.
std::unique_ptr<QTranslator> InstallQtTranslation(const QString& language,
                                                  const QString& folder = QString());
