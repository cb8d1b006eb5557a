// SPDX-License-Identifier: GPL-3.0-or-later
// The player matrix window: the cross table of all results, one row per player and a
// group of six game columns per opponent, players 1 to 8 in the upper grid and 9 to 15
// in the lower one. The main window has it show each player's row; "Print" prints it,
// "Terug" hides it.
#pragma once

#include "form.h"

namespace qordeclar {
class TLeagueRecord;
}

class TBitBtn;
class TLabel;
class TStringGrid;

class TForm2 : public TForm {
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Opponents 1 to 8 (49 columns) and 9 to 15 (43 columns); output only.
    TStringGrid* StringGrid1;
    TStringGrid* StringGrid2;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;
    TLabel* Label11;
    TLabel* Label12;
    TLabel* Label13;
    TLabel* Label14;
    TLabel* Label15;
    TBitBtn* BitBtn1; // "Print"
    TBitBtn* BitBtn2; // "Terug"

    void BitBtn2Click();
    void BitBtn1Click();

    // "w" above the three games of every opponent in which the row's player had White,
    // "z" above the three with Black.
    void WriteColumnHeaders();
    // Player r's name and everything he scored against each opponent; "X" against
    // himself.
    void ShowPlayerRow(const qordeclar::TLeagueRecord& record, int r);

    // The grid and column of game g (1..6) against opponent i (1..15).
    TStringGrid* GridOf(int opponent) const;
    static int ColumnOf(int opponent, int game);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool TextTopsFitted_ = false;
};
