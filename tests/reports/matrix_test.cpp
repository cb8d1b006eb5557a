// The player matrix window's fill beyond the cases of tests/windows: every cell of both
// grids against a record holding every code, and when it is filled: by the spinner and
// by "Wis alle uitslagen", not by typing and not by "Printen matrix".
#include "programfixture.h"

#include "bitbtn.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "screentext.h"
#include "stringgrid.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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
        const QString name = ToScreen(record.Name(r));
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
    void everyCellFollowsTheRecord();
    void typedResultShowsAfterTheNextFillOnly();
    void clearingAllResultsRefills();
};

void MatrixTest::everyCellFollowsTheRecord() {
    const QByteArray image = Scattered();
    TProgram program(image);
    QVERIFY(program.Start());
    QCOMPARE(Difference(program.Form2, RecordOf(image)), QString());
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

QTEST_MAIN(MatrixTest)
#include "matrix_test.moc"
