// SPDX-License-Identifier: GPL-3.0-or-later
// When the main window counts as activated: back from a report window (by "Terug", the
// close box or a click into the main window) it reloads and shows player 1; back from
// another application or from a message box it does not. With the mends: what was typed
// is saved before the reload, and a failed open or load leaves a view that agrees with
// the record and takes no input while no league is held.
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "stringgrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

using namespace qordeclar;

namespace {

TLeagueRecord NamedLeague() {
    return NothingPlayedThen([](TLeagueRecord& record) {
        record.SetName(1, "Anna");
        record.SetName(3, "Chris");
        record.SetName(4, "Dirk");
    });
}

// The file's name taken by a folder: every save fails, the folder itself stays writable.
void BlockSaves(const TProgram& program) {
    QFile::remove(program.DataPath());
    QDir().mkdir(program.DataPath());
}

TForm* Opened(TProgram& program, const QString& which) {
    if (which == "matrix") {
        TProgram::Click(program.Form1->BitBtn5);
        return program.Form2;
    }
    TProgram::Click(program.Form1->BitBtn2);
    return program.Form3;
}

QWidget* BackButton(TProgram& program, TForm* report) {
    return report == program.Form2 ? static_cast<QWidget*>(program.Form2->BitBtn2)
                                   : static_cast<QWidget*>(program.Form3->BitBtn2);
}

void TypeResult(TStringGrid* grid, int col, int row, const QString& text) {
    TProgram::ClickCell(grid, col, row);
    TProgram::Type(text);
    TProgram::Key(Qt::Key_Return);
}

} // namespace

class ActivationTest : public QObject {
    Q_OBJECT
private slots:
    void backFromReportWindow_data();
    void backFromReportWindow();
    void hidingTopReportActivatesTheOtherOne();
    void backFromAnotherApplication();
    void afterTheErrorBox();
    void typedEntriesAreSavedBeforeTheReload();
    void failedSaveBeforeTheReloadChangesNothing();
    void firstActivationNeverSaves();
    void failedFirstLoadTakesNoInput();
    void failedLaterLoadShowsPlayer1FromMemory();
};

void ActivationTest::backFromReportWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("way");
    for (const char* window : {"matrix", "ranking"}) {
        for (const char* way : {"Terug", "close box", "click into main window"}) {
            QTest::addRow("%s, %s", window, way) << window << way;
        }
    }
}

void ActivationTest::backFromReportWindow() {
    QFETCH(QString, window);
    QFETCH(QString, way);
    TProgram program(NamedLeague());
    QVERIFY(program.Start());
    program.SpinTo(4);
    TForm* report = Opened(program, window);
    QVERIFY(TProgram::WaitActive(report));
    QCOMPARE(program.Activations, 1);
    QCOMPARE(program.League.SelectedPlayer, 4);

    if (way == "Terug") {
        TProgram::Click(BackButton(program, report));
    } else if (way == "close box") {
        report->windowHandle()->close();
    } else {
        program.Form1->activateWindow();
    }
    QTRY_COMPARE(program.Activations, 2);
    QVERIFY(TProgram::WaitActive(program.Form1));
    QCOMPARE(report->isVisible(), way == "click into main window");
    QCOMPARE(program.League.SelectedPlayer, 1);
    QCOMPARE(program.Form1->Edit2->Text(), QStringLiteral("1"));
    QCOMPARE(program.Form1->Edit1->Text(), QStringLiteral("Anna"));
    QCOMPARE(program.Form1->StringGrid1->Cell(1, 1), QStringLiteral("X"));
    QCOMPARE(program.Form1->StringGrid1->Cell(1, 4), QString());
}

void ActivationTest::hidingTopReportActivatesTheOtherOne() {
    TProgram program;
    QVERIFY(program.Start());
    TForm* ranking = Opened(program, "ranking");
    QVERIFY(TProgram::WaitActive(ranking));
    program.Form1->activateWindow();
    QTRY_COMPARE(program.Activations, 2);
    TForm* matrix = Opened(program, "matrix");
    QVERIFY(TProgram::WaitActive(matrix));
    // The user brings the ranking window up, then the matrix window above it.
    ranking->activateWindow();
    QVERIFY(TProgram::WaitActive(ranking));
    matrix->activateWindow();
    QVERIFY(TProgram::WaitActive(matrix));
    TProgram::Click(program.Form2->BitBtn2);
    QVERIFY(TProgram::WaitActive(ranking));
    QCOMPARE(program.Activations, 2);
    TProgram::Click(program.Form3->BitBtn2);
    QTRY_COMPARE(program.Activations, 3);
    QVERIFY(TProgram::WaitActive(program.Form1));
}

void ActivationTest::backFromAnotherApplication() {
    TProgram program(NamedLeague());
    QVERIFY(program.Start());
    program.SpinTo(4);
    TypeResult(program.Form1->StringGrid1, 2, 3, "3");
    // A window that belongs to none of the program's windows takes the focus and gives
    // it back, as another application's window does.
    QLineEdit other;
    other.show();
    other.activateWindow();
    QVERIFY(TProgram::WaitActive(&other));
    program.Form1->activateWindow();
    QVERIFY(TProgram::WaitActive(program.Form1));
    QCOMPARE(program.Activations, 1);
    QCOMPARE(program.League.SelectedPlayer, 4);
    QCOMPARE(program.Form1->StringGrid1->Cell(2, 3), QStringLiteral("3"));
    QCOMPARE(program.League.LeagueRecord.Result(3, 4, 2), Won);
}

void ActivationTest::afterTheErrorBox() {
    TProgram program(NamedLeague());
    QVERIFY(program.Start());
    program.SpinTo(3);
    BlockSaves(program);
    TBoxAnswerer boxes;
    TProgram::Click(program.Form1->BitBtn1); // "Berekenen" fails at its save
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(boxes.Seen[0].Title, program.Application->Title());
    QCOMPARE(boxes.Seen[0].Buttons, QStringList({"OK"}));
    QVERIFY(TProgram::WaitActive(program.Form1));
    QCOMPARE(program.Activations, 1);
    QCOMPARE(program.League.SelectedPlayer, 3);
}

void ActivationTest::typedEntriesAreSavedBeforeTheReload() {
    TProgram program(NamedLeague());
    QVERIFY(program.Start());
    TForm* matrix = Opened(program, "matrix");
    QVERIFY(TProgram::WaitActive(matrix));
    program.Form1->activateWindow();
    QTRY_COMPARE(program.Activations, 2);
    program.SpinTo(3);
    TypeResult(program.Form1->StringGrid1, 1, 5, "3");
    TProgram::Click(program.Form1->Edit1);
    program.Form1->Edit1->selectAll();
    TProgram::Type("Carla");

    // A click into the open matrix window and back.
    matrix->activateWindow();
    QVERIFY(TProgram::WaitActive(matrix));
    program.Form1->activateWindow();
    QTRY_COMPARE(program.Activations, 3);

    QCOMPARE(program.League.SelectedPlayer, 1);
    QCOMPARE(program.Form1->StringGrid1->Cell(0, 3), QStringLiteral("Carla"));
    const QByteArray file = program.FileBytes();
    QCOMPARE(file.size(), RecordSize);
    const TLeagueRecord onDisk = RecordOf(file);
    QCOMPARE(onDisk.Name(3), std::string("Carla"));
    QCOMPARE(onDisk.Result(5, 3, 1), Won);
    QCOMPARE(onDisk.Result(3, 5, 4), Lost);
    // The matrix was filled again from the reloaded record.
    QCOMPARE(program.Form2->StringGrid1->Cell(TForm2::ColumnOf(3, 1), 5), QStringLiteral("3"));
}

void ActivationTest::failedSaveBeforeTheReloadChangesNothing() {
    TProgram program(NamedLeague());
    QVERIFY(program.Start());
    TForm* ranking = Opened(program, "ranking");
    QVERIFY(TProgram::WaitActive(ranking));
    program.Form1->activateWindow();
    QTRY_COMPARE(program.Activations, 2);
    program.SpinTo(3);
    TypeResult(program.Form1->StringGrid1, 2, 6, "1");
    const auto typed = program.League.LeagueRecord.image();
    BlockSaves(program);

    TBoxAnswerer boxes;
    ranking->activateWindow();
    QVERIFY(TProgram::WaitActive(ranking));
    program.Form1->activateWindow();
    QTRY_COMPARE(program.Activations, 3);
    QTRY_COMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(program.League.SelectedPlayer, 3);
    QCOMPARE(program.Form1->Edit2->Text(), QStringLiteral("3"));
    QCOMPARE(program.Form1->StringGrid1->Cell(2, 6), QStringLiteral("1"));
    QCOMPARE(program.Form1->StringGrid1->Cell(1, 3), QStringLiteral("X"));
    QVERIFY(program.League.LeagueRecord.image() == typed);
}

void ActivationTest::firstActivationNeverSaves() {
    QByteArray image = ImageBytes(NamedLeague());
    image[390] = '\x5a'; // filler bytes and a name's tail that a save would write as they are
    image[27 + 10] = 'q';
    TProgram program(image);
    TSaveCounter saves(program.Folder());
    QVERIFY(program.Start());
    QCOMPARE(saves.Count(), 0);
    QCOMPARE(program.FileBytes(), image);
}

void ActivationTest::failedFirstLoadTakesNoInput() {
    TBoxAnswerer boxes;
    TProgram program(QByteArray(100, 'x'));
    QVERIFY(program.Start());
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("Read beyond end of file."));
    QCOMPARE(boxes.Seen[0].Title, program.Application->Title());
    TStringGrid* grid = program.Form1->StringGrid1;
    QCOMPARE(program.League.SelectedPlayer, 1);
    QCOMPARE(program.Form1->Edit2->Text(), QStringLiteral("1"));
    // No player shown: not even player 1's "X" (noleague_test checks every cell).
    QCOMPARE(grid->Cell(1, 1), QString());
    QCOMPARE(grid->Cell(1, 2), QString());

    TProgram::ClickCell(grid, 1, 2);
    TProgram::Type("3");
    QVERIFY(!grid->EditorOpen());
    QCOMPARE(grid->Cell(1, 2), QString());
    TProgram::Click(program.Form1->Edit1);
    TProgram::Type("Naam");
    QCOMPARE(program.Form1->Edit1->Text(), QString());
    QCOMPARE(program.FileBytes(), QByteArray(100, 'x'));

    // The next activation tries again. "Printen matrix" says why it cannot show the matrix
    // while no league is held, so the window is shown directly.
    program.WriteFile(ImageBytes(NamedLeague()));
    TForm* matrix = program.Form2;
    matrix->Show();
    QVERIFY(TProgram::WaitActive(matrix));
    program.Form1->activateWindow();
    QTRY_COMPARE(program.Activations, 2);
    QCOMPARE(program.Form1->Edit1->Text(), QStringLiteral("Anna"));
    TProgram::ClickCell(grid, 1, 2);
    TProgram::Type("3");
    QVERIFY(grid->EditorOpen());
}

void ActivationTest::failedLaterLoadShowsPlayer1FromMemory() {
    TProgram program(NamedLeague());
    QVERIFY(program.Start());
    program.SpinTo(4);
    TypeResult(program.Form1->StringGrid1, 3, 2, "0");
    TForm* matrix = Opened(program, "matrix"); // saves
    QVERIFY(TProgram::WaitActive(matrix));
    const auto saved = program.League.LeagueRecord.image();
    program.WriteFile(QByteArray(10, '\0'));

    TBoxAnswerer boxes;
    program.Form1->activateWindow();
    QTRY_COMPARE(program.Activations, 2);
    QTRY_COMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("Read beyond end of file."));
    QVERIFY(program.League.LeagueRecord.image() == saved);
    QCOMPARE(program.League.SelectedPlayer, 1);
    QCOMPARE(program.Form1->Edit2->Text(), QStringLiteral("1"));
    QCOMPARE(program.Form1->Edit1->Text(), QStringLiteral("Anna"));
    TStringGrid* grid = program.Form1->StringGrid1;
    QCOMPARE(grid->Cell(1, 1), QStringLiteral("X"));
    QCOMPARE(grid->Cell(3, 2), QString()); // player 2's results against player 1
    QCOMPARE(grid->Cell(6, 4), QString());
    // The matrix, filled from memory, holds the typed loss and its mirror.
    QCOMPARE(program.Form2->StringGrid1->Cell(TForm2::ColumnOf(4, 3), 2), QStringLiteral("0"));
    QCOMPARE(program.Form2->StringGrid1->Cell(TForm2::ColumnOf(2, 6), 4), QStringLiteral("3"));
    // The league is still held: entry goes on.
    TypeResult(grid, 1, 5, "1");
    QCOMPARE(program.League.LeagueRecord.Result(5, 1, 1), Drawn);
}

QTEST_MAIN(ActivationTest)
#include "activation_test.moc"
