// SPDX-License-Identifier: GPL-3.0-or-later
// Driving the main window with real mouse and key events, as the reliability tests do.
#pragma once

#include <QString>

class TForm1;
class TStringGrid;

// Clicks a data cell, types `text` into it key by key and closes the editor with Enter.
void TypeIntoCell(TStringGrid* grid, int col, int row, const QString& text);
// Replaces the name field's text by typing: select all, Backspace, then the keys of `text`.
void TypeName(TForm1* form, const QString& text);
