// SPDX-License-Identifier: GPL-3.0-or-later
// The ranking window: the standings as the last "Berekenen" left them, one column per
// list, with an editable title line above and four free lines below; "Print" puts the
// window on the default printer, "Terug" hides it.
#pragma once

#include "form.h"

namespace qordeclar {
struct TRankingTable;
}

class TBitBtn;
class TEdit;
class TLabel;
class TListBox;

class TForm3 : public TForm {
public:
    explicit TForm3(QWidget* parent = nullptr);

    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label10;
    TLabel* Label9;
    TListBox* ListBox1;
    TListBox* ListBox2;
    TListBox* ListBox3;
    TListBox* ListBox4;
    TListBox* ListBox5;
    TListBox* ListBox6;
    TListBox* ListBox7;
    TListBox* ListBox8;
    TListBox* ListBox10;
    TListBox* ListBox9;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TEdit* Edit1;
    TEdit* Edit2;
    TEdit* Edit3;
    TEdit* Edit4;
    TEdit* Edit5;

    void BitBtn1Click();
    void BitBtn2Click();

    // The lists hold the table, place 1 to 15 from the top; the free lines keep their
    // texts.
    void ShowRanking(const qordeclar::TRankingTable& table);
};
