// SPDX-License-Identifier: GPL-3.0-or-later
// Screen texts to and from the record's Windows-1252 bytes, through the league's own
// code-page tables.
#include "screentext.h"

#include <algorithm>
#include <array>

QString ToScreen(const std::string& bytes) {
    // Every Windows-1252 character lies in the Basic Multilingual Plane: one UTF-16
    // unit each, copied without a UTF-32 decoder.
    const std::u32string wide = qordeclar::Win1252ToUnicode(bytes);
    QString text(qsizetype(wide.size()), Qt::Uninitialized);
    std::transform(wide.begin(), wide.end(), text.begin(),
                   [](char32_t c) { return QChar(char16_t(c)); });
    return text;
}

std::string FromScreen(const QString& text) {
    return qordeclar::UnicodeToWin1252(text.toStdU32String());
}

// The codes a league holds are a handful of small numbers, shown 1,440 times at each
// activation and each player chosen: their texts are made once.
QString ResultText(qordeclar::ResultCode code) {
    static const std::array<QString, 10> small = [] {
        std::array<QString, 10> texts;
        for (qordeclar::ResultCode c = 0; c < qordeclar::ResultCode(texts.size()); ++c) {
            texts[std::size_t(c)] = ToScreen(qordeclar::IntToText(c));
        }
        return texts;
    }();
    if (code == qordeclar::NotPlayed) {
        return QString();
    }
    if (code >= 0 && code < qordeclar::ResultCode(small.size())) {
        return small[std::size_t(code)];
    }
    return ToScreen(qordeclar::IntToText(code));
}
