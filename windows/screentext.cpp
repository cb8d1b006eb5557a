// SPDX-License-Identifier: GPL-3.0-or-later
// Screen texts to and from the record's Windows-1252 bytes, through the league's own
// code-page tables; ICU's transliteration for the letters those tables lack.
#include "screentext.h"

#include "shown.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>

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

namespace {

// ICU's own rules, each kept to the characters the record cannot hold: Any-Latin for the
// Greek and Cyrillic scripts only (for Chinese or Japanese it would make up a reading),
// then Latin-ASCII for what is still outside Windows-1252 after it ("č" from "ч"), so
// that "é" or "ž" stay as they are.
struct TStorableRules {
    icu::UnicodeSet Held;
    std::unique_ptr<icu::Transliterator> ToLatin;
    std::unique_ptr<icu::Transliterator> ToAscii;
    const icu::Normalizer2* Composed = nullptr;
};

TStorableRules MakeRules() {
    TStorableRules rules;
    std::string everyByte(256, '\0');
    for (std::size_t b = 0; b < everyByte.size(); ++b) {
        everyByte[b] = static_cast<char>(b);
    }
    for (const char32_t c : qordeclar::Win1252ToUnicode(everyByte)) {
        rules.Held.add(static_cast<UChar32>(c));
    }
    icu::UnicodeSet outside(rules.Held);
    outside.complement();
    rules.Held.freeze();
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet greekAndCyrillic(icu::UnicodeString(u"[[:Greek:][:Cyrillic:]]"), status);
    greekAndCyrillic.retainAll(outside);
    rules.ToLatin.reset(icu::Transliterator::createInstance("Any-Latin", UTRANS_FORWARD, status));
    rules.ToAscii.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    rules.Composed = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        // Without ICU's data only the leaving out remains: still nothing shown that is
        // not stored.
        rules.ToLatin.reset();
        rules.ToAscii.reset();
        rules.Composed = nullptr;
        return rules;
    }
    rules.ToLatin->adoptFilter(greekAndCyrillic.clone());
    rules.ToAscii->adoptFilter(outside.clone());
    return rules;
}

const TStorableRules& StorableRules() {
    static const TStorableRules rules = MakeRules();
    return rules;
}

void Compose(const TStorableRules& rules, icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString composed = rules.Composed->normalize(text, status);
    if (U_SUCCESS(status)) {
        text = std::move(composed);
    }
}

} // namespace

QString StorableText(const QString& text) {
    const TStorableRules& rules = StorableRules();
    if (std::all_of(text.begin(), text.end(),
                    [&rules](QChar c) { return rules.Held.contains(c.unicode()); })) {
        return text;
    }
    icu::UnicodeString changed(reinterpret_cast<const char16_t*>(text.constData()),
                               static_cast<int32_t>(text.size()));
    if (rules.Composed) {
        // A letter and its combining accent, typed apart, may be one that the record holds;
        // and Any-Latin writes some of its letters with combining marks.
        Compose(rules, changed);
        rules.ToLatin->transliterate(changed);
        Compose(rules, changed);
        rules.ToAscii->transliterate(changed);
        Compose(rules, changed);
    }
    QString storable;
    storable.reserve(changed.length());
    for (int32_t i = 0; i < changed.length(); i = changed.moveIndex32(i, 1)) {
        const UChar32 c = changed.char32At(i);
        if (rules.Held.contains(c)) {
            storable.append(QChar(static_cast<char16_t>(c)));
        }
    }
    return storable;
}

// The codes a league holds are a handful of small numbers, shown 1,440 times at each
// activation and each player chosen: their texts are made once.
QString ResultText(qordeclar::ResultCode code) {
    static const std::array<QString, 10> small = [] {
        std::array<QString, 10> texts;
        for (qordeclar::ResultCode c = 0; c < qordeclar::ResultCode(texts.size()); ++c) {
            texts[std::size_t(c)] = ToScreen(qordeclar::ResultCodeText(c));
        }
        return texts;
    }();
    if (code == qordeclar::NotPlayed) {
        return QString();
    }
    if (code >= 0 && code < qordeclar::ResultCode(small.size())) {
        return small[std::size_t(code)];
    }
    return ToScreen(qordeclar::ResultCodeText(code));
}
