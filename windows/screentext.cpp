// SPDX-License-Identifier: GPL-3.0-or-later
// Screen texts to and from the record's Windows-1252 bytes, through the league's own
// code-page tables.
#include "screentext.h"

QString ToScreen(const std::string& bytes) {
    return QString::fromStdU32String(qordeclar::Win1252ToUnicode(bytes));
}

std::string FromScreen(const QString& text) {
    return qordeclar::UnicodeToWin1252(text.toStdU32String());
}

QString ResultText(qordeclar::ResultCode code) {
    return code == qordeclar::NotPlayed ? QString() : ToScreen(qordeclar::IntToText(code));
}
