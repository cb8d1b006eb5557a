// SPDX-License-Identifier: GPL-3.0-or-later
// Driving the main window with real mouse and key events, and the league images the
// reliability tests start from.
#pragma once

#include "qordeclar.h"

#include <QString>

class TForm1;
class TStringGrid;

// A league worth losing: names with tails behind their length, filler, results with
// their mirrors and a code the program never writes.
qordeclar::TLeagueRecord SampleLeague();

// Clicks a data cell, types `text` into it key by key and closes the editor with Enter.
void TypeIntoCell(TStringGrid* grid, int col, int row, const QString& text);
// Replaces the name field's text by typing: select all, Backspace, then the keys of `text`.
void TypeName(TForm1* form, const QString& text);
