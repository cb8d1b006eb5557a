// SPDX-License-Identifier: GPL-3.0-or-later
// The ranking window's layout, its lists filled from the ranking table, and its two
// buttons. Nothing here reads or resets the edit lines, so what the user types into
// them stays for the whole run.
#include "qorunit3.h"
#include "screentext.h"

#include "bitbtn.h"
#include "colors.h"
#include "edit.h"
#include "fonts.h"
#include "formprint.h"
#include "label.h"
#include "listbox.h"
#include "printwait.h"

#include "qordeclar.h"
#include "shown.h"

#include <iterator>

using namespace qordeclar;

namespace {

struct TColumnLabel {
    TLabel* TForm3::*Label;
    int Left;
    int Width;
};

// In the order the window creates them, which is that of the ranking's headings; all at
// top 37 and 13 high.
const TColumnLabel ColumnLabels[] = {
    {&TForm3::Label1, 15, 11},  {&TForm3::Label2, 42, 28},  {&TForm3::Label3, 267, 22},
    {&TForm3::Label4, 310, 16}, {&TForm3::Label5, 343, 27}, {&TForm3::Label6, 387, 22},
    {&TForm3::Label7, 424, 22}, {&TForm3::Label8, 469, 18}, {&TForm3::Label10, 505, 16},
    {&TForm3::Label9, 539, 50},
};
static_assert(std::size(ColumnLabels) == std::size(RankingHeadings), "a label for each heading");

struct TColumnList {
    TListBox* TForm3::*List;
    int Left;
    int Width;
};

// In tab order (ListBox9, the average, comes before ListBox10 in it); all at top 53.
const TColumnList ColumnLists[] = {
    {&TForm3::ListBox1, 8, 25},    {&TForm3::ListBox2, 37, 215}, {&TForm3::ListBox3, 259, 33},
    {&TForm3::ListBox4, 299, 33},  {&TForm3::ListBox5, 339, 33}, {&TForm3::ListBox6, 379, 33},
    {&TForm3::ListBox7, 419, 33},  {&TForm3::ListBox8, 459, 33}, {&TForm3::ListBox9, 538, 54},
    {&TForm3::ListBox10, 499, 33},
};

// In tab order, after the buttons; all at left 8, 585 wide.
TEdit* TForm3::*const FreeLines[] = {&TForm3::Edit1, &TForm3::Edit2, &TForm3::Edit3, &TForm3::Edit4,
                                     &TForm3::Edit5};
const int FreeLineTops[] = {8, 299, 324, 349, 374};

const char* const TitleAtStart = "Tavenor competitiestand na speelweek";

} // namespace

TForm3::TForm3(QWidget* parent) : TForm(parent) {
    SetCaption(QStringLiteral("Ranglijst"));
    SetColor(clSilver);
    SetDesignSize(605, 465);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));

    for (std::size_t i = 0; i < std::size(ColumnLabels); ++i) {
        const TColumnLabel& column = ColumnLabels[i];
        TLabel* label = new TLabel(this);
        label->SetCaption(QString::fromLatin1(RankingHeadings[i]));
        label->SetBounds(column.Left, 37, column.Width, 13);
        this->*column.Label = label;
    }

    const QFont listFont = DesignFont(QStringLiteral("Courier"), 13, true);
    QWidget* previous = nullptr;
    for (const TColumnList& column : ColumnLists) {
        TListBox* list = new TListBox(this);
        list->setGeometry(column.Left, 53, column.Width, 241);
        list->setFont(listFont);
        this->*column.List = list;
        if (previous) {
            setTabOrder(previous, list);
        }
        previous = list;
    }
    ListBox9->SetRightToLeft(true);

    BitBtn1 = new TBitBtn(this, {467, 405, 59, 25}, QStringLiteral("Print"),
                          QStringLiteral(":/printer.bmp"), [this] { BitBtn1Click(); });
    BitBtn2 = new TBitBtn(this, {533, 405, 59, 25}, QStringLiteral("Terug"),
                          QStringLiteral(":/door.bmp"), [this] { BitBtn2Click(); });
    setTabOrder(previous, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    previous = BitBtn2;

    const QFont lineFont = DesignFont(QStringLiteral("MS Sans Serif"), 13);
    for (int i = 0; i < 5; ++i) {
        TEdit* line = new TEdit(this);
        line->SetBounds(8, FreeLineTops[i], 585, 21);
        line->SetBorder(false);
        line->setFont(lineFont);
        this->*FreeLines[i] = line;
        setTabOrder(previous, line);
        previous = line;
    }
    Edit1->SetText(QString::fromLatin1(TitleAtStart));
}

void TForm3::ShowRanking(const TRankingTable& table) {
    // The window being printed is refilled once its page is handed over.
    TPrintWait::WaitUntilPrinted(this);
    for (const TColumnList& column : ColumnLists) {
        (this->*column.List)->Clear();
    }
    // From 100 points on a points text has three digits; the others then get a blank more
    // in front, so that the column of the fixed-pitch list stays aligned on its right.
    std::size_t pointsWidth = 0;
    for (int i = 1; i <= MaxPlayers; ++i) {
        if (TextToInt(table.RankPoints[i]) >= 100) {
            pointsWidth = 3;
        }
    }
    for (int i = 1; i <= MaxPlayers; ++i) {
        std::string points = table.RankPoints[i];
        if (!points.empty() && points.size() < pointsWidth) {
            points.insert(0, pointsWidth - points.size(), ' ');
        }
        ListBox1->Add(ToScreen(IntToText2(i)));
        ListBox2->Add(ToScreen(table.RankName[i]));
        ListBox3->Add(ToScreen(table.RankGames[i]));
        ListBox4->Add(ToScreen(table.RankWhite[i]));
        ListBox5->Add(ToScreen(table.RankBlack[i]));
        ListBox6->Add(ToScreen(table.RankWon[i]));
        ListBox7->Add(ToScreen(table.RankDrawn[i]));
        ListBox8->Add(ToScreen(table.RankLost[i]));
        ListBox10->Add(ToScreen(points));
        ListBox9->Add(ToScreen(table.RankAverage[i]));
    }
}

void TForm3::BitBtn1Click() {
    PrintForm(*this, *BitBtn1, *BitBtn2, clSilver);
}

void TForm3::BitBtn2Click() {
    Close();
}
