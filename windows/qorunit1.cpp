// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: layout, activation and player view, closing, result and name entry,
// the spinner and the commands.
#include "qorunit1.h"

#include "qorunit2.h"
#include "qorunit3.h"
#include "qorunit4.h"
#include "screentext.h"

#include "abort.h"
#include "application.h"
#include "bitbtn.h"
#include "colors.h"
#include "edit.h"
#include "fonts.h"
#include "label.h"
#include "stringgrid.h"
#include "updown.h"

#include "qordeclar.h"
#include "runend.h"
#include "shown.h"

#include <QShortcut>
#include <QTimer>

#include <exception>
#include <string>

using namespace qordeclar;

namespace {

// The number field reads as the league reads numbers.
std::int32_t NumberIn(const QString& text) {
    return TextToInt(FromScreen(text));
}

struct TButtonDesign {
    TBitBtn* TForm1::*Button;
    int Top;
    const char* Caption;
    const char* Glyph;
    bool HandCursor;
    void (TForm1::*Click)();
};

// Left 232, 113 by 25; in the order of creation, which is also the tab order.
const TButtonDesign Buttons[] = {
    {&TForm1::BitBtn1, 264, "Berekenen          ", ":/calculator.bmp", true, &TForm1::BitBtn1Click},
    {&TForm1::BitBtn2, 168, "Printen ranglijst   ", ":/printer.bmp", true, &TForm1::BitBtn2Click},
    {&TForm1::BitBtn4, 312, "Bewaar + stop    ", ":/floppy.bmp", false, &TForm1::BitBtn4Click},
    {&TForm1::BitBtn5, 104, "Printen matrix     ", ":/printer.bmp", true, &TForm1::BitBtn5Click},
};

} // namespace

TForm1::TForm1(TLeague& league, QWidget* parent) : TForm(parent), League(league) {
    SetCaption(QStringLiteral("Parvex Windows"));
    SetColor(clGray);
    SetDesignSize(356, 371);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    OnActivate = [this] { FormActivate(); };
    OnClose = [this] { FormClose(); };

    Label1 = new TLabel(this);
    Label1->SetCaption(QStringLiteral("<-- invoeren naam"));
    Label1->SetFontColor(clMaroon);
    Label1->SetBounds(240, 8, 85, 13);

    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetBounds(0, 32, 223, 275);
    StringGrid1->SetSize(7, 16);
    StringGrid1->SetDefaultSizes(16, 16);
    StringGrid1->SetColWidth(0, 117);
    StringGrid1->SetColor(clSilver);
    StringGrid1->SetFixedColor(clYellow);
    StringGrid1->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11, true));
    StringGrid1->SetFontColor(clMaroon);
    StringGrid1->SetEditing(true);
    StringGrid1->SetTabs(true);
    StringGrid1->SetRangeSelect(true);
    StringGrid1->OnSetEditText = [this](int, int, const QString&) { StringGrid1SetEditText(); };

    Edit1 = new TEdit(this);
    Edit1->SetBounds(108, 3, 120, 21);
    Edit1->SetHint(QStringLiteral("zwartspeler"));
    // A name shows, as it is typed, exactly what its slot will hold.
    Edit1->SetInputRule(StorableText);
    Edit1->OnChange = [this] { Edit1Change(); };

    UpDown1 = new TUpDown(this);
    UpDown1->SetBounds(146, 315, 79, 21);
    UpDown1->SetRange(1, 15);
    UpDown1->SetPosition(1);
    UpDown1->ReadNumber = NumberIn;
    UpDown1->setCursor(Qt::PointingHandCursor);
    UpDown1->OnClick = [this] { UpDown1Click(); };

    for (const TButtonDesign& design : Buttons) {
        auto* button = new TBitBtn(
            this, {232, design.Top, 113, 25}, QString::fromLatin1(design.Caption),
            QString::fromLatin1(design.Glyph), [this, click = design.Click] { (this->*click)(); });
        button->setCursor(design.HandCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
        this->*design.Button = button;
    }

    Edit2 = new TEdit(this);
    Edit2->SetBounds(123, 315, 23, 21);
    Edit2->SetText(QStringLiteral("1"));
    UpDown1->SetAssociate(Edit2);

    BitBtn6 = new TBitBtn(this, {232, 40, 113, 25}, QStringLiteral("Wis alle uitslagen"),
                          QStringLiteral(":/eraser.bmp"), [this] { BitBtn6Click(); });
    BitBtn6->setCursor(Qt::PointingHandCursor);

    QWidget* order[] = {StringGrid1, Edit1, BitBtn1, BitBtn2, BitBtn4, BitBtn5, Edit2, BitBtn6};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    StringGrid1->setFocus();
    AllowEntry(false);

    // No key of the window's own: the grid, the fields and the buttons take none with Ctrl.
    auto* history = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(history, &QShortcut::activated, this, [this] { Dispatch([this] { ShowHistory(); }); });
}

void TForm1::SetReportWindows(TForm2& matrix, TForm3& ranking) {
    Form2 = &matrix;
    Form3 = &ranking;
}

void TForm1::AllowEntry(bool allow) {
    StringGrid1->SetEditing(allow);
    Edit1->setReadOnly(!allow);
}

// ---------------------------------------------------------------------------
// Activation, view, closing

void TForm1::FormActivate() {
    // Queued, so that the history window is shown after this activation, whatever part of
    // it fails, and so is activated last.
    if (HistoryAfterActivation) {
        HistoryAfterActivation = false;
        QTimer::singleShot(0, this, [this] { Dispatch([this] { ShowHistory(); }); });
    }
    // What was typed since the last save goes to the file before the reload brings the
    // file back; a failed save ends here with selection, view and memory untouched.
    if (League.Storage.HoldsLeague && League.HasUnsavedChanges()) {
        SaveRecord(League);
    }
    WriteColumnHeaders();
    League.SelectedPlayer = 1;
    // Once a league is held, the view shows what the record in memory holds for the
    // selected player also when the file does not load, so that no old texts can be
    // stored against player 1; the file's error comes after. Without one the view keeps
    // its texts (at the first start, empty cells), and entry stays closed.
    std::exception_ptr loadFailure;
    try {
        OpenDataFile(League);
        LoadRecord(League);
    } catch (const EIOError&) {
        loadFailure = std::current_exception();
    }
    if (League.Storage.HoldsLeague) {
        ShowPlayer(League.SelectedPlayer);
    }
    AllowEntry(League.Storage.HoldsLeague);
    NoLeagueReason = League.Storage.HoldsLeague ? nullptr : loadFailure;
    if (loadFailure) {
        std::rethrow_exception(loadFailure);
    }
}

void TForm1::WriteColumnHeaders() {
    for (int c = 1; c <= GamesPerPair; ++c) {
        StringGrid1->SetCell(c, 0, c <= 3 ? QStringLiteral("W") : QStringLiteral("Z"));
    }
    if (Form2) {
        Form2->WriteColumnHeaders();
    }
}

void TForm1::ShowPlayer(int player) {
    const TLeagueRecord& record = League.LeagueRecord;
    Edit1->SetText(ToScreen(record.Name(player)));
    Edit2->SetText(QString::number(player));
    static const QString own = QString::fromLatin1(OwnGroupCell);
    for (int r = 1; r <= MaxPlayers; ++r) {
        StringGrid1->SetCell(0, r, ToScreen(record.Name(r)));
        for (int c = 1; c <= GamesPerPair; ++c) {
            StringGrid1->SetCell(c, r, r == player ? own : ResultText(record.Result(r, player, c)));
        }
        if (Form2) {
            Form2->ShowPlayerRow(record, r);
        }
    }
}

void TForm1::FormClose() {
    SaveForEnding();
}

void TForm1::BitBtn4Click() {
    SaveForEnding();
    Application().Terminate();
}

void TForm1::SaveForEnding() {
    try {
        SaveAndEnd(League);
    } catch (const EIOError& error) {
        // The window stays open so that the user can make room and save again; but where
        // no save can ever succeed (the folder was removed, the disk is gone) that would
        // trap him, so he may also end without saving.
        Application().ShowError(QString::fromUtf8(error.what()));
        // Where the file took the new league and only its flush failed, ending now keeps
        // that league, not the one saved before.
        const QString question =
            error.FileHoldsNewLeague()
                ? QStringLiteral("Afsluiten? De nieuwe competitie staat in het bestand, maar is "
                                 "mogelijk niet op de schijf vastgelegd.")
                : QStringLiteral("Afsluiten zonder opslaan?");
        if (!Application().Confirm(question)) {
            Abort();
        }
        EndWithoutSaving(League);
    }
}

// ---------------------------------------------------------------------------
// Result and name entry, the spinner

void TForm1::StringGrid1SetEditText() {
    ScanResultTexts(League.LeagueRecord, League.SelectedPlayer,
                    [this](int c, int r) { return FromScreen(StringGrid1->Cell(c, r)); });
}

void TForm1::Edit1Change() {
    const int s = League.SelectedPlayer;
    if (s < 1 || s > MaxPlayers) {
        return;
    }
    League.LeagueRecord.SetName(s, FromScreen(Edit1->Text()));
    StringGrid1->SetCell(0, s, ToScreen(League.LeagueRecord.Name(s)));
}

void TForm1::UpDown1Click() {
    const std::int32_t player = NumberIn(Edit2->Text());
    if (player < 1 || player > MaxPlayers) {
        // Only players 1 to 15 exist: stay with the one shown.
        Edit2->SetText(QString::number(League.SelectedPlayer));
        return;
    }
    League.SelectedPlayer = player;
    ShowPlayer(League.SelectedPlayer);
}

// ---------------------------------------------------------------------------
// Commands

void TForm1::RequireLeague() const {
    if (!League.Storage.HoldsLeague && NoLeagueReason) {
        std::rethrow_exception(NoLeagueReason);
    }
}

void TForm1::BitBtn1Click() {
    RequireLeague();
    SaveRecord(League);
    CalculateStandings(League);
    SortRanking(League);
}

void TForm1::BitBtn2Click() {
    RequireLeague();
    SaveRecord(League);
    Form3->ShowRanking(League.RankingTable);
    Form3->Show();
}

void TForm1::BitBtn5Click() {
    RequireLeague();
    SaveRecord(League);
    Form2->Show();
}

void TForm1::ShowHistory() {
    if (Form4 == nullptr) {
        Form4 = Application().CreateForm<TForm4>(League);
        Form4->OnRestored = [this] { FormActivate(); };
    }
    Form4->ShowVersions();
    Form4->Show();
}

void TForm1::BitBtn6Click() {
    RequireLeague();
    if (!Application().Confirm(QStringLiteral("Alle uitslagen wissen?"))) {
        return;
    }
    ClearResults(League);
    ShowPlayer(League.SelectedPlayer);
}
