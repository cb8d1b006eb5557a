// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and the main window's layout: the first start without a data file, the
// components' places, texts, colours, cursors and tab order, the application title and
// the error box's text rule.
#include "programfixture.h"

#include "bitbtn.h"
#include "colors.h"
#include "edit.h"
#include "label.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "stringgrid.h"
#include "updown.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

using namespace qordeclar;

// The two tests of the text rules, for the title and the error box, call functions of TApplication
// directly and need no program; the other tests build a TProgram of their own and start it.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithoutDataFile();
    void existingFileIsShownForPlayer1();
    void layout_data();
    void layout();
    void windowSettings();
    void tabOrder();
    void titleFromProgramFile_data();
    void titleFromProgramFile();
    void errorBoxText_data();
    void errorBoxText();
};

void StartupTest::firstStartWithoutDataFile() {
    TProgram program;
    QVERIFY(program.Start());
    QCOMPARE(program.Activations, 1);

    // Start() has written a data file although there was none. Its first 392 bytes are zero, and
    // the rest is a row of four-byte numbers, each 9 with the low byte first.
    const QByteArray file = program.FileBytes();
    QCOMPARE(file.size(), RecordSize);
    QCOMPARE(file.left(392), QByteArray(392, '\0'));
    for (int i = 392; i < RecordSize; i += 4) {
        // The length 4 is given because the text contains zero bytes; without it QByteArray would
        // stop at the first one and hold a single byte.
        QCOMPARE(file.mid(i, 4), QByteArray("\x09\0\0\0", 4));
    }

    TStringGrid* grid = program.Form1->StringGrid1;
    const QStringList headers{"W", "W", "W", "Z", "Z", "Z"};
    for (int c = 1; c <= 6; ++c) {
        QCOMPARE(grid->Cell(c, 0), headers[c - 1]);
    }
    QCOMPARE(grid->Cell(0, 0), QString());
    for (int r = 1; r <= 15; ++r) {
        QCOMPARE(grid->Cell(0, r), QString());
        for (int c = 1; c <= 6; ++c) {
            // Cell() takes the column first. Player 1 is selected, so row 1 would be that player
            // against himself, and its six cells show X.
            QCOMPARE(grid->Cell(c, r), r == 1 ? QStringLiteral("X") : QString());
        }
    }
    QCOMPARE(program.Form1->Edit1->Text(), QString());
    QCOMPARE(program.Form1->Edit2->Text(), QStringLiteral("1"));
    QCOMPARE(program.League.SelectedPlayer, 1);
    // The focus starts on the grid, its current cell the first data cell.
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->Col(), 1);
    QCOMPARE(grid->Row(), 1);
    QVERIFY(!program.Form2->isVisible());
    QVERIFY(!program.Form3->isVisible());
}

void StartupTest::existingFileIsShownForPlayer1() {
    // The row is the opponent and the column the game, and the cell holds the result from the
    // opponent's side. Result (4, 1, 2) is player 4 against player 1 in game 2, so it appears in
    // column 2 of row 4, where a win shows as 3.
    TProgram program(NothingPlayedThen([](TLeagueRecord& record) {
        record.SetName(1, "Anna");
        record.SetName(4, "Dirk");
        record.SetResult(4, 1, 2, Won);
        record.SetResult(1, 4, 5, Lost);
        record.SetResult(6, 1, 6, 7); // a code from elsewhere shows as its number
    }));
    QVERIFY(program.Start());
    TStringGrid* grid = program.Form1->StringGrid1;
    QCOMPARE(program.Form1->Edit1->Text(), QStringLiteral("Anna"));
    QCOMPARE(grid->Cell(0, 1), QStringLiteral("Anna"));
    QCOMPARE(grid->Cell(0, 4), QStringLiteral("Dirk"));
    QCOMPARE(grid->Cell(2, 4), QStringLiteral("3"));
    QCOMPARE(grid->Cell(6, 6), QStringLiteral("7"));
    // Game 1 against player 4 was not stored, so its cell stays empty although its neighbour in
    // column 2 is filled.
    QCOMPARE(grid->Cell(1, 4), QString());
}

// A cursor of -1 means that layout() does not check the shape. The text is compared for buttons
// and edit lines only, so for the grid and UpDown1 it is a mere filler.
void StartupTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    // Buttons' captions keep their trailing blanks.
    QTest::newRow("StringGrid1") << "StringGrid1" << QRect(0, 32, 223, 275) << "" << -1;
    QTest::newRow("Edit1") << "Edit1" << QRect(108, 3, 120, 21) << "" << -1;
    QTest::newRow("UpDown1") << "UpDown1" << QRect(146, 315, 79, 21) << ""
                             << int(Qt::PointingHandCursor);
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(232, 264, 113, 25) << "Berekenen          "
                             << int(Qt::PointingHandCursor);
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(232, 168, 113, 25) << "Printen ranglijst   "
                             << int(Qt::PointingHandCursor);
    QTest::newRow("BitBtn4") << "BitBtn4" << QRect(232, 312, 113, 25) << "Bewaar + stop    "
                             << int(Qt::ArrowCursor);
    QTest::newRow("BitBtn5") << "BitBtn5" << QRect(232, 104, 113, 25) << "Printen matrix     "
                             << int(Qt::PointingHandCursor);
    QTest::newRow("Edit2") << "Edit2" << QRect(123, 315, 23, 21) << "1" << -1;
    QTest::newRow("BitBtn6") << "BitBtn6" << QRect(232, 40, 113, 25) << "Wis alle uitslagen"
                             << int(Qt::PointingHandCursor);
}

void StartupTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    TProgram program;
    QVERIFY(program.Start());
    TForm1* form = program.Form1;
    const std::map<QString, QWidget*> widgets{
        {"StringGrid1", form->StringGrid1}, {"Edit1", form->Edit1},     {"UpDown1", form->UpDown1},
        {"BitBtn1", form->BitBtn1},         {"BitBtn2", form->BitBtn2}, {"BitBtn4", form->BitBtn4},
        {"BitBtn5", form->BitBtn5},         {"Edit2", form->Edit2},     {"BitBtn6", form->BitBtn6}};
    // at() throws for a name that is not in the map, so a misspelt row cannot pass unnoticed.
    QWidget* widget = widgets.at(name);
    QCOMPARE(widget->geometry(), geometry);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->icon().pixmap(16, 16, QIcon::Normal).size(), QSize(16, 16));
        // The disabled picture has to differ from the normal one, or the user could not see the
        // state from the icon. The pixmaps are turned into images because QPixmap has no
        // comparison of its own.
        QVERIFY(button->icon().pixmap(16, 16, QIcon::Normal).toImage() !=
                button->icon().pixmap(16, 16, QIcon::Disabled).toImage());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QCOMPARE(edit->text(), text);
        // 32767 is QLineEdit's default limit, so this checks that the program has raised it.
        QVERIFY(edit->maxLength() > 32767);
    }
    if (cursor >= 0) {
        QCOMPARE(int(widget->cursor().shape()), cursor);
    }
}

void StartupTest::windowSettings() {
    TProgram program;
    QVERIFY(program.Start());
    TForm1* form = program.Form1;
    QCOMPARE(form->Caption(), QStringLiteral("Parvex Windows"));
    QCOMPARE(form->size(), QSize(348, 344));
    QCOMPARE(form->Color(), clGray);
    QCOMPARE(form->font().pixelSize(), 11);
    QCOMPARE(form->Label1->Caption(), QStringLiteral("<-- invoeren naam"));
    QCOMPARE(form->Label1->pos(), QPoint(240, 8));
    QCOMPARE(form->Label1->palette().color(QPalette::WindowText), clMaroon);
    QCOMPARE(form->Edit1->toolTip(), QStringLiteral("zwartspeler"));
    TStringGrid* grid = form->StringGrid1;
    QCOMPARE(grid->ColCount(), 7);
    QCOMPARE(grid->RowCount(), 16);
    QCOMPARE(grid->ColWidth(0), 117); // each width followed by its grid line
    QCOMPARE(grid->ColWidth(6), 16);
    QCOMPARE(grid->RowHeight(15), 16);
    // The distance between neighbouring cells is the width plus one pixel of grid line. At that
    // pitch the columns take 118 + 6 * 17 = 220 of the grid's 223 pixels, and the 16 rows take 16
    // * 17 = 272 of its 275.
    QCOMPARE(grid->CellRect(1, 1).left() - grid->CellRect(0, 1).left(), 117 + 1);
    QCOMPARE(grid->CellRect(1, 15).top() - grid->CellRect(1, 14).top(), 16 + 1);
    QVERIFY(grid->font().bold());
    QCOMPARE(grid->font().pixelSize(), 11);
    // The design family is missing here; a stand-in of the same height takes its place.
    QVERIFY(QStringList({"MS Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"})
                .contains(QFontInfo(grid->font()).family()));
    // The grid draws its own colours: silver cells, yellow fixed cells, maroon texts.
    const QImage image = grid->grab().toImage();
    // Without a data file both cells of row 5 are empty, and neither is the current cell, (1, 1).
    // With no text or marking there, the pixels show the plain background.
    const QRect fixedCell = grid->CellRect(0, 5);
    const QRect dataCell = grid->CellRect(3, 5);
    // bottomRight() of a QRect is the last pixel inside it; one step further in keeps the sample
    // away from the cell's edge.
    QCOMPARE(QColor(image.pixel(fixedCell.bottomRight() - QPoint(1, 1))), clYellow);
    QCOMPARE(QColor(image.pixel(dataCell.bottomRight() - QPoint(1, 1))), clSilver);
}

void StartupTest::tabOrder() {
    TProgram program;
    QVERIFY(program.Start());
    TForm1* form = program.Form1;
    form->Edit1->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), form->Edit1);
    // The grid has to come last, because Tab does not leave it. UpDown1 is not a stop: Tab goes
    // from BitBtn5 to Edit2 and on to BitBtn6.
    const QList<QWidget*> order{form->BitBtn1, form->BitBtn2, form->BitBtn4,    form->BitBtn5,
                                form->Edit2,   form->BitBtn6, form->StringGrid1};
    for (QWidget* next : order) {
        TProgram::Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Inside the grid Tab moves the current cell and keeps the focus.
    TProgram::Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->StringGrid1);
    // The current cell was in column 1 at the start, so one Tab brings it to column 2.
    QCOMPARE(form->StringGrid1->Col(), 2);
}

// Together the rows give the rule: drop the folders, cut at the first full stop, keep the first
// character and make the rest lower case. The folders have to go first, since cutting
// "/a.b/c.d/Tool" at its first full stop would leave "/a".
void StartupTest::titleFromProgramFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/velkor"
                           << "velkor";
    QTest::newRow("upper case") << "/opt/VELKOR"
                                << "Velkor";
    QTest::newRow("first full stop on cut") << "/x/Velkor.Club.bin"
                                            << "Velkor";
    QTest::newRow("first kept as it is") << "velKOR"
                                         << "velkor";
    QTest::newRow("folder dots ignored") << "/a.b/c.d/Tool"
                                         << "Tool";
}

void StartupTest::titleFromProgramFile() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TApplication::TitleFromPath(path), title);
}

// The last character decides. A letter or digit sorts after the full stop and gets one added; a
// full stop itself, and characters that sort before it such as "!" and ")", leave the message as
// it is. An empty message has no last character and stays empty.
void StartupTest::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "File access denied"
                            << "File access denied.";
    QTest::newRow("digit") << "I/O error 21"
                           << "I/O error 21.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("sorts before") << "What?!"
                                  << "What?!";
    QTest::newRow("closing bracket") << "(x)"
                                     << "(x)";
    QTest::newRow("empty") << ""
                           << "";
}

void StartupTest::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(TApplication::ErrorBoxText(message), shown);
}

// The widgets need a QApplication, which this main function makes before the first slot runs.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
