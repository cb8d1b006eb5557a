// The player matrix window: its fill from the record (every cell, the worked cases, codes
// the program never writes), when it is filled (spinner, "Wis alle uitslagen",
// activation; not typing, not "Printen matrix"), and showing it in place.
#include "programfixture.h"

#include "bitbtn.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "stringgrid.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace qordeclar;

namespace {

QString Expected(const TLeagueRecord& record, int r, int i, int g) {
    if (i == r) {
        return "X";
    }
    const ResultCode code = record.Result(r, i, g);
    return code == NotPlayed ? QString() : QString::number(code);
}

// Every cell of both grids against the record; the first difference, or empty.
QString Difference(const TForm2* form, const TLeagueRecord& record) {
    for (int r = 1; r <= MaxPlayers; ++r) {
        const QString name = QString::fromStdU32String(Win1252ToUnicode(record.Name(r)));
        for (TStringGrid* grid : {form->StringGrid1, form->StringGrid2}) {
            if (grid->Cell(0, r) != name) {
                return QString("name of row %1: \"%2\"").arg(r).arg(grid->Cell(0, r));
            }
        }
        for (int i = 1; i <= MaxPlayers; ++i) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                TStringGrid* grid = i <= 8 ? form->StringGrid1 : form->StringGrid2;
                const int col = (i <= 8 ? i - 1 : i - 9) * 6 + g;
                if (grid->Cell(col, r) != Expected(record, r, i, g)) {
                    return QString("row %1 opponent %2 game %3: \"%4\", expected \"%5\"")
                        .arg(r)
                        .arg(i)
                        .arg(g)
                        .arg(grid->Cell(col, r), Expected(record, r, i, g));
                }
            }
        }
    }
    return {};
}

// A record with every kind of code scattered over it, each game stored from both sides.
QByteArray Scattered() {
    return LeagueImage([](TLeagueRecord& record) {
        record.SetName(4, "Dirk Visser");
        record.SetName(11, "Karin");
        const ResultCode codes[] = {Lost, Drawn, Won, NotPlayed};
        for (int p = 1; p <= MaxPlayers; ++p) {
            for (int o = p + 1; o <= MaxPlayers; ++o) {
                for (int g = 1; g <= GamesPerPair; ++g) {
                    const ResultCode code = codes[(p * 7 + o * 3 + g * 5) % 4];
                    record.SetResult(p, o, g, code);
                    record.SetResult(o, p, MirrorGame(g), MirrorCode(code));
                }
            }
        }
    });
}

TLeagueRecord RecordOf(const QByteArray& image) {
    TLeagueRecord record;
    std::copy(image.begin(), image.end(), record.image().begin());
    return record;
}

} // namespace

class MatrixTest : public QObject {
    Q_OBJECT
private slots:
    void headersAndNewLeague();
    void everyCellFollowsTheRecord();
    void workedCases_data();
    void workedCases();
    void typedResultShowsAfterTheNextFillOnly();
    void clearingAllResultsRefills();
    void shownInPlaceAndHiddenByTerugAndCloseBox();
};

void MatrixTest::headersAndNewLeague() {
    TProgram program; // no data file: a new league
    QVERIFY(program.Start());
    const TForm2* form = program.Form2;
    for (TStringGrid* grid : {form->StringGrid1, form->StringGrid2}) {
        QCOMPARE(grid->Cell(0, 0), QString());
        for (int col = 1; col < grid->ColCount(); ++col) {
            QCOMPARE(grid->Cell(col, 0), (col - 1) % 6 < 3 ? QString("w") : QString("z"));
        }
    }
    QCOMPARE(form->StringGrid1->ColCount(), 49);
    QCOMPARE(form->StringGrid2->ColCount(), 43);
    QCOMPARE(Difference(form, RecordOf(LeagueImage())), QString());
    // Rows 9 to 15 of the upper grid and rows 1 to 8 of the lower one hold no "X".
    for (int r = 1; r <= 15; ++r) {
        TStringGrid* other = r <= 8 ? form->StringGrid2 : form->StringGrid1;
        for (int col = 1; col < other->ColCount(); ++col) {
            QCOMPARE(other->Cell(col, r), QString());
        }
    }
}

void MatrixTest::everyCellFollowsTheRecord() {
    const QByteArray image = Scattered();
    TProgram program(image);
    QVERIFY(program.Start());
    QCOMPARE(Difference(program.Form2, RecordOf(image)), QString());
}

void MatrixTest::workedCases_data() {
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("opponent");
    QTest::addColumn<int>("game");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    // Player 2 beat player 5 with White.
    QTest::newRow("2 beat 5, winner's cell") << 2 << 5 << 1 << 3 << 1 << 2 << 25 << "3";
    QTest::newRow("2 beat 5, loser's cell") << 2 << 5 << 1 << 3 << 1 << 5 << 10 << "0";
    // A draw of players 12 and 3, game 6 for player 12 and so game 3 for player 3.
    QTest::newRow("12 drew 3, player 12") << 12 << 3 << 6 << 1 << 1 << 12 << 18 << "1";
    QTest::newRow("12 drew 3, player 3") << 12 << 3 << 6 << 1 << 2 << 3 << 21 << "1";
    // Codes the program never writes, put into the file by other means.
    QTest::newRow("stored 2") << 4 << 7 << 2 << 2 << 1 << 4 << 38 << "2";
    QTest::newRow("stored 9") << 4 << 7 << 2 << 9 << 1 << 4 << 38 << "";
    QTest::newRow("stored -1") << 14 << 9 << 5 << -1 << 2 << 14 << 5 << "-1";
}

void MatrixTest::workedCases() {
    QFETCH(int, player);
    QFETCH(int, opponent);
    QFETCH(int, game);
    QFETCH(int, code);
    QFETCH(int, grid);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    TProgram program(LeagueImage([&](TLeagueRecord& record) {
        record.SetResult(player, opponent, game, code);
        if (code == Lost || code == Drawn || code == Won) {
            record.SetResult(opponent, player, MirrorGame(game), MirrorCode(code));
        }
    }));
    QVERIFY(program.Start());
    TStringGrid* shown = grid == 1 ? program.Form2->StringGrid1 : program.Form2->StringGrid2;
    QCOMPARE(shown->Cell(col, row), text);
}

void MatrixTest::typedResultShowsAfterTheNextFillOnly() {
    TProgram program;
    QVERIFY(program.Start());
    TForm1* main = program.Form1;
    TStringGrid* matrix = program.Form2->StringGrid1;
    program.SpinTo(5);
    // "3" under the first "W" of row 2 while player 5 is shown: 2 beat 5 with White.
    TProgram::ClickCell(main->StringGrid1, 1, 2);
    TProgram::Type("3");
    QCOMPARE(program.League.LeagueRecord.Result(2, 5, 1), Won);
    // Typing and "Printen matrix" do not fill the matrix.
    QCOMPARE(matrix->Cell(25, 2), QString());
    TProgram::Click(main->BitBtn5);
    QVERIFY(program.Form2->isVisible());
    QCOMPARE(matrix->Cell(25, 2), QString());
    QCOMPARE(matrix->Cell(10, 5), QString());
    // Back in the main window, the spinner fills it.
    main->activateWindow();
    QVERIFY(TProgram::WaitActive(main));
    program.SpinTo(2);
    QCOMPARE(matrix->Cell(25, 2), QString("3"));
    QCOMPARE(matrix->Cell(10, 5), QString("0"));
}

void MatrixTest::clearingAllResultsRefills() {
    const QByteArray image = Scattered();
    TProgram program(image);
    QVERIFY(program.Start());
    TBoxAnswerer yes([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == "Ja") {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    });
    TProgram::Click(program.Form1->BitBtn6); // "Wis alle uitslagen"
    QCOMPARE(yes.Seen.size(), 1);
    TLeagueRecord cleared = RecordOf(image);
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                cleared.SetResult(p, o, g, NotPlayed);
            }
        }
    }
    QCOMPARE(Difference(program.Form2, cleared), QString());
}

void MatrixTest::shownInPlaceAndHiddenByTerugAndCloseBox() {
    TProgram program;
    QVERIFY(program.Start());
    TForm1* main = program.Form1;
    TForm2* form = program.Form2;
    TProgram::Click(main->BitBtn5); // "Printen matrix"
    QVERIFY(TProgram::WaitActive(form));
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(form->pos(),
             desktop.topLeft() + QPoint((desktop.width() - 639) / 2, (desktop.height() - 487) / 2));
    form->move(20, 25);
    TProgram::Click(form->BitBtn2); // "Terug"
    QVERIFY(!form->isVisible());
    QVERIFY(TProgram::WaitActive(main));
    TProgram::Click(main->BitBtn5);
    QVERIFY(TProgram::WaitActive(form));
    QCOMPARE(form->pos(), QPoint(20, 25));
    form->move(30, 35);
    form->close(); // the title bar's close box
    QVERIFY(!form->isVisible());
    QVERIFY(TProgram::WaitActive(main));
    TProgram::Click(main->BitBtn5);
    QCOMPARE(form->pos(), QPoint(30, 35));
    // The grids keep their texts while hidden.
    QCOMPARE(form->StringGrid1->Cell(1, 1), QString("X"));
}

QTEST_MAIN(MatrixTest)
#include "matrix_test.moc"
