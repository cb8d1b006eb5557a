// SPDX-License-Identifier: GPL-3.0-or-later
// The one bridge between the league's Windows-1252 texts and the texts Qt shows: every
// name, number and result that goes from the record to the screen or back passes here.
#pragma once

#include "qordeclar.h"

#include <QString>

#include <string>

// The record's bytes as the screen shows them; exact for all 256 byte values.
QString ToScreen(const std::string& bytes);
// A screen text as the record keeps it; characters Windows-1252 lacks become "?".
std::string FromScreen(const QString& text);

// The closest text the record can hold, for what the user types or pastes into a name:
// every character Windows-1252 has stays, Greek and Cyrillic are written in Latin
// letters, other letters lose the marks Windows-1252 lacks (Ł to L, ő to o), and what has
// no likeness there (emoji, Chinese characters) is left out. FromScreen of the result is
// exact, and a text it has made comes back unchanged.
QString StorableText(const QString& text);

// A result code as a grid cell shows it: empty while not played, else its number.
QString ResultText(qordeclar::ResultCode code);
