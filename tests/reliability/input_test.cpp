// SPDX-License-Identifier: GPL-3.0-or-later
// Long and strange input: a 1 MiB paste into a grid cell and into the name field, every
// byte value typed as a name, thousands of keystrokes in a row. Nothing crashes or
// hangs, the name is stored cut to 25 characters, and the results agree with the grid.
#include "Driving.h"
#include "WorkFolder.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "qordeclar.h"
#include "qorunit1.h"
#include "screentext.h"
#include "stringgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>
#include <random>

using namespace qordeclar;

namespace {

constexpr qsizetype MiB = 1024 * 1024;

// The pair a cell's text stores: the row player's code, then the mirror's.
std::optional<std::pair<ResultCode, ResultCode>> PairFor(const QString& text) {
    if (text.isEmpty() || text == QStringLiteral(" ")) {
        return std::pair{NotPlayed, NotPlayed};
    }
    switch (TextToInt(FromScreen(text))) {
    case 0:
        return std::pair{Lost, Won};
    case 1:
        return std::pair{Drawn, Drawn};
    case 3:
        return std::pair{Won, Lost};
    default:
        return std::nullopt;
    }
}

QString CharacterOf(int byte) {
    return ToScreen(std::string(1, static_cast<char>(byte)));
}

QWidget* Focused(QWidget* fallback) {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : fallback;
}

} // namespace

class InputTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void megabytePaste_data();
    void megabytePaste();
    void everyByteTypedAsAName();
    void thousandsOfKeystrokes();

private:
    std::unique_ptr<WorkFolder> Folder;
    std::unique_ptr<TProgram> Program;
    std::unique_ptr<TBoxAnswerer> Boxes;
};

void InputTest::init() {
    Folder = std::make_unique<WorkFolder>();
    QVERIFY(Folder->Valid());
    QVERIFY(
        WriteFileBytes(QString::fromLatin1(DataFileName), ImageBytes(FivePlayersWithStrayBytes())));
    Program = std::make_unique<TProgram>(TInFolder{Folder->Path()});
    Boxes = std::make_unique<TBoxAnswerer>(TBoxAnswerer::Press(QStringLiteral("Ja")));
    QVERIFY(Program->Start());
    QVERIFY(Boxes->Seen.isEmpty());
}

void InputTest::cleanup() {
    // No error box came up during the test.
    QVERIFY(Boxes->Seen.isEmpty());
    Boxes.reset();
    Program.reset();
    Folder.reset();
}

void InputTest::megabytePaste_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << QString(MiB, u'3');
    QTest::newRow("letters") << QString(MiB, u'a');
    QString mixed;
    while (mixed.size() < MiB) {
        mixed += QStringLiteral("é€ 3\u00ff");
    }
    QTest::newRow("Windows-1252 letters and blanks") << mixed.left(MiB);
}

void InputTest::megabytePaste() {
    QFETCH(QString, text);
    TForm1* form = Program->Form1;
    TLeague& league = Program->League;
    QApplication::clipboard()->setText(text);

    // Into a cell of row 2 against player 1: no number the pair table knows, so a loss.
    TStringGrid* grid = form->StringGrid1;
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 2).center());
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(grid->EditorOpen());
    QTest::keyClick(grid->Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid->Editor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
    QCOMPARE(grid->Cell(1, 2).size(), text.size());
    QCOMPARE(grid->Cell(1, 2), text);
    QCOMPARE(league.LeagueRecord.Result(2, 1, 1), Lost);
    QCOMPARE(league.LeagueRecord.Result(1, 2, 4), Won);

    // Into the name field: all of it shown, the first 25 characters stored.
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form->Edit1->Text().size(), text.size());
    const std::string stored = FromScreen(text.left(MaxNameLength));
    QCOMPARE(league.LeagueRecord.Name(1), stored);
    QCOMPARE(grid->Cell(0, 1), text.left(MaxNameLength));

    // And both reach the file whole.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    TLeague reread;
    OpenDataFile(reread);
    LoadRecord(reread);
    QVERIFY(reread.LeagueRecord == league.LeagueRecord);
}

void InputTest::everyByteTypedAsAName() {
    TForm1* form = Program->Form1;
    TLeague& league = Program->League;
    Program->SpinTo(4);
    QString typed;
    for (int byte = 0; byte < 256; ++byte) {
        const QString character = CharacterOf(byte);
        TypeName(form, character);
        // The field takes what prints and may refuse control characters, as typing
        // does; the name is exactly what it took, as its one byte.
        const QString shown = form->Edit1->Text();
        QVERIFY(shown.isEmpty() || shown == character);
        if (character.front().isPrint()) {
            QCOMPARE(shown, character);
        }
        QCOMPARE(league.LeagueRecord.Name(4),
                 shown.isEmpty() ? std::string() : std::string(1, static_cast<char>(byte)));
        typed += shown;
    }
    QVERIFY(typed.size() > 200);

    // All of them in one go: the field keeps everything, the name its first 25 bytes.
    TypeName(form, typed);
    QCOMPARE(form->Edit1->Text(), typed);
    const std::string bytes = FromScreen(typed);
    QCOMPARE(bytes.size(), static_cast<std::size_t>(typed.size()));
    QCOMPARE(league.LeagueRecord.Name(4), bytes.substr(0, MaxNameLength));
    QCOMPARE(form->StringGrid1->Cell(0, 4), typed.left(MaxNameLength));

    // The slot on disk holds those bytes after the next save.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    const QByteArray file = ReadFileBytes(QString::fromLatin1(DataFileName));
    const int slot = 3 * TLeagueRecord::NameSlotSize;
    QCOMPARE(static_cast<int>(static_cast<std::uint8_t>(file[slot])), MaxNameLength);
    QCOMPARE(file.mid(slot + 1, MaxNameLength),
             QByteArray(bytes.data(), static_cast<qsizetype>(MaxNameLength)));
}

void InputTest::thousandsOfKeystrokes() {
    TForm1* form = Program->Form1;
    TLeague& league = Program->League;
    TStringGrid* grid = form->StringGrid1;
    Program->SpinTo(3);
    const int s = league.SelectedPlayer;
    QCOMPARE(s, 3);
    const TLeagueRecord before = league.LeagueRecord;

    struct Key {
        Qt::Key Code;
        char Text;
    };
    const Key keys[] = {{Qt::Key_0, '0'},       {Qt::Key_1, '1'},    {Qt::Key_3, '3'},
                        {Qt::Key_3, '3'},       {Qt::Key_9, '9'},    {Qt::Key_Space, ' '},
                        {Qt::Key_A, 'a'},       {Qt::Key_Plus, '+'}, {Qt::Key_Dollar, '$'},
                        {Qt::Key_Backspace, 0}, {Qt::Key_Tab, 0},    {Qt::Key_Backtab, 0},
                        {Qt::Key_Return, 0},    {Qt::Key_F2, 0},     {Qt::Key_Left, 0},
                        {Qt::Key_Right, 0},     {Qt::Key_Up, 0},     {Qt::Key_Down, 0}};
    std::mt19937 random(5792);
    grid->setFocus();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 1).center());
    for (int stroke = 0; stroke < 5000; ++stroke) {
        const Key& key = keys[random() % std::size(keys)];
        if (key.Text) {
            QTest::keyClick(Focused(grid), key.Text);
        } else {
            QTest::keyClick(Focused(grid), key.Code);
        }
    }
    if (grid->EditorOpen()) {
        QTest::keyClick(grid->Editor(), Qt::Key_Return);
    }
    // Tab and the arrows never took the focus out of the grid.
    QVERIFY(grid->hasFocus());

    int agreeing = 0;
    for (int r = 1; r <= MaxPlayers; ++r) {
        for (int c = 1; c <= GamesPerPair; ++c) {
            if (r == s) {
                // The selected player's own games are never stored by the scan.
                QCOMPARE(league.LeagueRecord.Result(s, s, c), before.Result(s, s, c));
                continue;
            }
            if (const auto pair = PairFor(grid->Cell(c, r))) {
                QCOMPARE(league.LeagueRecord.Result(r, s, c), pair->first);
                QCOMPARE(league.LeagueRecord.Result(s, r, MirrorGame(c)), pair->second);
                ++agreeing;
            }
        }
    }
    QVERIFY(agreeing > 0);

    // And as many into the name field.
    form->Edit1->setFocus();
    for (int stroke = 0; stroke < 3000; ++stroke) {
        const int pick = static_cast<int>(random() % 40);
        if (pick == 0) {
            QTest::keyClick(form->Edit1, Qt::Key_Backspace);
        } else if (pick == 1) {
            QTest::keyClick(form->Edit1, Qt::Key_Home);
        } else {
            QTest::keyClick(form->Edit1, static_cast<char>('a' + pick % 26));
        }
    }
    const QString text = form->Edit1->Text();
    QVERIFY(text.size() > MaxNameLength);
    QCOMPARE(QString::fromStdString(league.LeagueRecord.Name(s)), text.left(MaxNameLength));
}

QTEST_MAIN(InputTest)
#include "input_test.moc"
