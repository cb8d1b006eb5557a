// SPDX-License-Identifier: GPL-3.0-or-later
// The player matrix window's layout, its filling from the league record and its two
// buttons.
#include "qorunit2.h"
#include "screentext.h"

#include "bitbtn.h"
#include "colors.h"
#include "fonts.h"
#include "formprint.h"
#include "label.h"
#include "printwait.h"
#include "stringgrid.h"

#include "qordeclar.h"
#include "shown.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <algorithm>
#include <cmath>

using namespace qordeclar;

namespace {

struct TLabelPlace {
    int Left;
    int Top;
    int Width;
};

// Above the eight column groups of the upper grid, then between the grids above the
// seven groups of the lower one.
constexpr TLabelPlace LabelPlaces[15] = {
    {101, 2, 58},   {166, 2, 58},   {232, 2, 58},   {297, 2, 58},   {365, 2, 58},
    {430, 2, 58},   {496, 2, 58},   {561, 2, 58},   {101, 231, 58}, {166, 231, 61},
    {232, 231, 61}, {297, 231, 61}, {365, 231, 61}, {430, 231, 61}, {496, 231, 61},
};

QString LabelCaption(int opponent) {
    return QStringLiteral("---speler %1---").arg(opponent, 2, 10, QChar(u' '));
}

// Where a name's text begins in its cell: 2 pixels below the top as in every grid, or
// higher where the font's accented capitals and descenders would otherwise reach the
// grid line of a 12-pixel row (a stand-in for "Small Fonts" is taller than the original).
// Measured on the ink as the screen draws it, hinting and all.
int FittingTextTop(const QFont& font, int rowHeight) {
    // The letters of Windows-1252 that reach highest and lowest.
    static const QString tallest = QString::fromUtf8("ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝŠŽŸ gjpqyµ_ÿþçß");
    const qreal ratio = qApp->devicePixelRatio();
    const int pad = 2 * rowHeight; // room above and below the text
    QImage image(QSize(1000, 5 * rowHeight) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawStaticText(QPointF(0, pad), QStaticText(tallest));
    }
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(),
                        [](QRgb pixel) { return qGray(pixel) < 255; })) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    if (first < 0) {
        return 2;
    }
    // In the cell's pixels, from the text's top: the first row with ink and the row after
    // the last.
    const int above = int(std::floor(first / ratio)) - pad;
    const int below = int(std::ceil((last + 1) / ratio)) - pad;
    const int inside = rowHeight - 1; // without the line
    return std::max(-above, std::min(2, inside - below));
}

TStringGrid* MakeGrid(QWidget* parent, int left, int top, int width, int columns) {
    auto* grid = new TStringGrid(parent);
    grid->SetBounds(left, top, width, 212);
    grid->SetSize(columns, 16);
    grid->SetDefaultSizes(10, 12);
    grid->SetColWidth(0, 97);
    grid->SetColor(clWhite);
    grid->SetFixedColor(clSilver);
    grid->setFont(DesignFont(QStringLiteral("Small Fonts"), 9));
    grid->SetFontColor(clWindowText());
    grid->setFocusPolicy(Qt::NoFocus);
    grid->SetEnabled(false);
    return grid;
}

} // namespace

TForm2::TForm2(QWidget* parent) : TForm(parent) {
    SetCaption(QStringLiteral("Speler matrix"));
    SetColor(clBtnFace());
    SetDesignSize(639, 487);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));

    StringGrid1 = MakeGrid(this, 0, 17, 630, 49);
    StringGrid1->SetRowHeight(3, 13);
    StringGrid2 = MakeGrid(this, 0, 246, 565, 43);

    TLabel** labels[15] = {&Label1,  &Label2,  &Label3,  &Label4,  &Label5,
                           &Label6,  &Label7,  &Label8,  &Label9,  &Label10,
                           &Label11, &Label12, &Label13, &Label14, &Label15};
    for (int i = 0; i < 15; ++i) {
        auto* label = new TLabel(this);
        label->SetCaption(LabelCaption(i + 1));
        label->SetBounds(LabelPlaces[i].Left, LabelPlaces[i].Top, LabelPlaces[i].Width, 13);
        *labels[i] = label;
    }

    BitBtn1 = new TBitBtn(this, {568, 390, 59, 25}, QStringLiteral("Print"),
                          QStringLiteral(":/printer.bmp"), [this] { BitBtn1Click(); });
    BitBtn2 = new TBitBtn(this, {568, 428, 59, 25}, QStringLiteral("Terug"),
                          QStringLiteral(":/door.bmp"), [this] { BitBtn2Click(); });

    setTabOrder(BitBtn1, BitBtn2);
}

TStringGrid* TForm2::GridOf(int opponent) const {
    return opponent <= 8 ? StringGrid1 : StringGrid2;
}

int TForm2::ColumnOf(int opponent, int game) {
    return (opponent <= 8 ? opponent - 1 : opponent - 9) * 6 + game;
}

// The window being printed is refilled once its page is handed over.
void TForm2::WriteColumnHeaders() {
    TPrintWait::WaitUntilPrinted(this);
    for (int g = 1; g <= GamesPerPair; ++g) {
        const QString header = QString::fromLatin1(GameHeading(g));
        for (int i = 1; i <= MaxPlayers; ++i) {
            GridOf(i)->SetCell(ColumnOf(i, g), 0, header);
        }
    }
}

void TForm2::ShowPlayerRow(const TLeagueRecord& record, int r) {
    TPrintWait::WaitUntilPrinted(this);
    static const QString own = QString::fromLatin1(OwnGroupCell);
    const QString name = ToScreen(record.Name(r));
    StringGrid1->SetCell(0, r, name);
    StringGrid2->SetCell(0, r, name);
    for (int i = 1; i <= MaxPlayers; ++i) {
        for (int g = 1; g <= GamesPerPair; ++g) {
            GridOf(i)->SetCell(ColumnOf(i, g), r,
                               i == r ? own : ResultText(record.Result(r, i, g)));
        }
    }
}

// Measuring the names' place draws the grids' font, which nothing else needs before the
// window first shows: at the program's start it cost 7.6 M instructions (a tenth of the
// first frame), here it joins the drawing that sets the same font up anyway.
void TForm2::showEvent(QShowEvent* event) {
    if (!TextTopsFitted_) {
        TextTopsFitted_ = true;
        const int top = FittingTextTop(StringGrid1->font(), 12);
        StringGrid1->SetTextTop(top);
        StringGrid2->SetTextTop(top);
    }
    TForm::showEvent(event);
}

// Closing hides the window; the main window then becomes active again.
void TForm2::BitBtn2Click() {
    Close();
}

void TForm2::BitBtn1Click() {
    PrintForm(*this, *BitBtn1, *BitBtn2, clBtnFace());
}
