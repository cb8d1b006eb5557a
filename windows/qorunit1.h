// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: one player at a time with every other player's results against
// him, the name field, the player spinner and the five commands.
//
// How the windows reach one another: start-up creates Form1, Form2 and Form3 through
// the application object, which owns them, and then hands the two report windows to
// Form1 with SetReportWindows. Whenever Form1 shows a player it has the matrix window
// show each player's row; "Printen ranglijst" has the ranking window show the ranking
// table, then shows it. Each window fills its own controls; the report windows know
// nobody.
// The league state is the one TLeague of start-up, held here by reference.
#pragma once

#include "form.h"

#include <exception>

namespace qordeclar {
struct TLeague;
}

class TBitBtn;
class TEdit;
class TForm2;
class TForm3;
class TForm4;
class TLabel;
class TStringGrid;
class TUpDown;

class TForm1 : public TForm {
public:
    explicit TForm1(qordeclar::TLeague& league, QWidget* parent = nullptr);

    void SetReportWindows(TForm2& matrix, TForm3& ranking);

    TLabel* Label1;
    TStringGrid* StringGrid1;
    TEdit* Edit1;
    TUpDown* UpDown1;
    TBitBtn* BitBtn1; // "Berekenen"
    TBitBtn* BitBtn2; // "Printen ranglijst"
    TBitBtn* BitBtn4; // "Bewaar + stop"
    TBitBtn* BitBtn5; // "Printen matrix"
    TEdit* Edit2;
    TBitBtn* BitBtn6; // "Wis alle uitslagen"

    void FormActivate();
    void FormClose();
    void ShowPlayer(int player);
    void WriteColumnHeaders();

    void StringGrid1SetEditText();
    void Edit1Change();
    void UpDown1Click();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();

    // The window "Eerdere versies" (Ctrl+H, or velkor --history), made at its first use.
    void ShowHistory();
    // Opens it once the main window's first activation has loaded the league, so that it
    // comes in front of the main window (velkor --history).
    void ShowHistoryAfterFirstActivation() { HistoryAfterActivation = true; }

private:
    // The save of the two endings, closing and "Bewaar + stop": a save that fails shows
    // its error box and asks whether to end without saving; "Nee" ends the handler.
    void SaveForEnding();
    // Without a league in memory nothing typed could be saved, so nothing can be typed.
    void AllowEntry(bool allow);
    // The commands that would save say why they cannot while no league is held: the
    // error of the open or load that failed.
    void RequireLeague() const;

    qordeclar::TLeague& League;
    std::exception_ptr NoLeagueReason;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    bool HistoryAfterActivation = false;
};
