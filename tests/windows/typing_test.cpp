// SPDX-License-Identifier: GPL-3.0-or-later
// Typing and pasting into the main window as a user does, with real keys, the clipboard
// and the mouse: the cell editor and the name field are single-line fields whose text is
// exactly what the scan reads and the record stores; names the program writes are kept
// byte for byte; a paste into the name field, and typing, can be undone and redone by
// keys and by its context menu; a digit and an arrow key enter one result after another;
// the cells rewritten under an open editor are replaced by the next typed character; the
// wheel never moves a grid.
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "qorunit1.h"
#include "stringgrid.h"
#include "updown.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace qordeclar;

namespace {

// Player 3 is shown; the results go into player 5's row.
constexpr int Shown = 3;
constexpr int Row = 5;

void Paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    TProgram::Key(Qt::Key_V, Qt::ControlModifier);
}

QByteArray StoredName(const TProgram& program, int player) {
    return QByteArray::fromStdString(program.League.LeagueRecord.Name(player));
}

QString FromBytes(const QByteArray& bytes) {
    return QString::fromStdU32String(Win1252ToUnicode(bytes.toStdString()));
}

// Keys for the arrow tests: digits are typed, "<" ">" "^" "v" are the arrow keys, "{" is
// Shift+Left and "F" is F2.
void Play(const QString& keys) {
    for (const QChar key : keys) {
        switch (key.unicode()) {
        case u'<':
            TProgram::Key(Qt::Key_Left);
            break;
        case u'>':
            TProgram::Key(Qt::Key_Right);
            break;
        case u'^':
            TProgram::Key(Qt::Key_Up);
            break;
        case u'v':
            TProgram::Key(Qt::Key_Down);
            break;
        case u'{':
            TProgram::Key(Qt::Key_Left, Qt::ShiftModifier);
            break;
        case u'F':
            TProgram::Key(Qt::Key_F2);
            break;
        default:
            TProgram::Type(QString(key));
        }
    }
}

// Where a cell is drawn, in the grid's own coordinates.
QPoint CellCentre(TStringGrid* grid, int col, int row) {
    return grid->CellRect(col, row).center();
}

// A wheel turn as the mouse gives it, delivered where the pointer stands.
void Wheel(QWidget* window, QPoint at, QPoint angle) {
    QWidget* target = window->childAt(at);
    if (!target) {
        target = window;
    }
    const QPointF local = target->mapFrom(window, QPointF(at));
    QWheelEvent event(local, window->mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TypingTest : public QObject {
    Q_OBJECT
private slots:
    void pasteIntoCell_data();
    void pasteIntoCell();
    void pasteIntoName_data();
    void pasteIntoName();
    void pasteKeepsTheTextAroundIt();
    void typedCombiningAccentComposes();
    void programNamesKeptByteForByte();
    void undoInNameField();
    void digitAndArrow();
    void arrowsInOpenEditor_data();
    void arrowsInOpenEditor();
    void typingAfterSpinnerReplacesCell_data();
    void typingAfterSpinnerReplacesCell();
    void wheelMovesNoGrid();
};

void TypingTest::pasteIntoCell_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("cell"); // what the cell shows and the scan reads
    QTest::addColumn<int>("rowCode");
    QTest::addColumn<int>("mirrorCode");
    QTest::newRow("one spreadsheet cell") << "3\n"
                                          << "3" << 3 << 0;
    QTest::newRow("CR LF") << "3\r\n"
                           << "3" << 3 << 0;
    QTest::newRow("CR alone") << "1\r0"
                              << "1" << 1 << 1;
    QTest::newRow("a column of cells") << "3\n1\n0\n"
                                       << "3" << 3 << 0;
    QTest::newRow("a row of cells") << "0\t1\t3"
                                    << "0 1 3" << 0 << 3;
    QTest::newRow("tab before digit") << "\t3"
                                      << " 3" << 3 << 0;
    QTest::newRow("line break first") << "\n3"
                                      << "" << 9 << 9;
    QTest::newRow("tab alone: one blank") << "\t"
                                          << " " << 9 << 9;
    QTest::newRow("delete character") << "1\x7f"
                                      << "1 " << 0 << 3;
    QTest::newRow("line separator") << QStringLiteral("0\u20283") << "0" << 0 << 3;
}

void TypingTest::pasteIntoCell() {
    QFETCH(QString, clipboard);
    QFETCH(QString, cell);
    QFETCH(int, rowCode);
    QFETCH(int, mirrorCode);
    TProgram program;
    QVERIFY(program.Start());
    program.SpinTo(Shown);
    TStringGrid* grid = program.Form1->StringGrid1;
    TProgram::ClickCell(grid, 2, Row);
    TProgram::Key(Qt::Key_F2);
    Paste(clipboard);
    // Already while the editor is open the cell holds what it shows.
    QCOMPARE(grid->Cell(2, Row), cell);
    TProgram::Key(Qt::Key_Return);
    QCOMPARE(grid->Cell(2, Row), cell);
    QCOMPARE(program.League.LeagueRecord.Result(Row, Shown, 2), rowCode);
    QCOMPARE(program.League.LeagueRecord.Result(Shown, Row, MirrorGame(2)), mirrorCode);
}

void TypingTest::pasteIntoName_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("two lines") << "Piet\nJansen"
                               << "Piet" << QByteArray("Piet");
    QTest::newRow("CR LF") << "Piet\r\nJansen\r\n"
                           << "Piet" << QByteArray("Piet");
    QTest::newRow("tab") << "Piet\tJansen"
                         << "Piet Jansen" << QByteArray("Piet Jansen");
    QTest::newRow("other controls")
        << QStringLiteral("A\u0001B\u0085C") << "A B C" << QByteArray("A B C");
    QTest::newRow("combining accent")
        << QStringLiteral("Rene\u0301") << QStringLiteral("Ren\u00e9") << QByteArray("Ren\xe9");
    QTest::newRow("paragraph separator")
        << QStringLiteral("Piet\u2029Jansen") << "Piet" << QByteArray("Piet");
    QTest::newRow("letters outside Windows-1252, copied with the line's end")
        << QStringLiteral("\u0141ukasz Wi\u015bniewski\r\n") << "Lukasz Wisniewski"
        << QByteArray("Lukasz Wisniewski");
}

void TypingTest::pasteIntoName() {
    QFETCH(QString, clipboard);
    QFETCH(QString, shown);
    QFETCH(QByteArray, stored);
    TProgram program(NothingPlayedThen([](TLeagueRecord& record) { record.SetName(2, "Oud"); }));
    QVERIFY(program.Start());
    program.SpinTo(2);
    TEdit* edit = program.Form1->Edit1;
    TProgram::Click(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    TProgram::Key(Qt::Key_A, Qt::ControlModifier);
    Paste(clipboard);
    QCOMPARE(edit->Text(), shown);
    QCOMPARE(StoredName(program, 2), stored);
    QCOMPARE(program.Form1->StringGrid1->Cell(0, 2), shown);
    TProgram::Click(program.Form1->BitBtn1);
    QCOMPARE(program.FileBytes().mid(26, 1 + stored.size()), char(stored.size()) + stored);
}

void TypingTest::pasteKeepsTheTextAroundIt() {
    TProgram program(NothingPlayedThen([](TLeagueRecord& record) { record.SetName(1, "Jansen"); }));
    QVERIFY(program.Start());
    TEdit* edit = program.Form1->Edit1;
    TProgram::Click(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    TProgram::Key(Qt::Key_Home);
    Paste("Piet \nvan");
    QCOMPARE(edit->Text(), QStringLiteral("Piet Jansen"));
    QCOMPARE(edit->cursorPosition(), 5);
    QCOMPARE(StoredName(program, 1), QByteArray("Piet Jansen"));
}

void TypingTest::typedCombiningAccentComposes() {
    TProgram program;
    QVERIFY(program.Start());
    TEdit* edit = program.Form1->Edit1;
    TProgram::Click(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    TProgram::Type(QStringLiteral("Rene\u0301 Smit"));
    QCOMPARE(edit->Text(), QStringLiteral("Ren\u00e9 Smit"));
    QCOMPARE(StoredName(program, 1), QByteArray("Ren\xe9 Smit"));
}

void TypingTest::programNamesKeptByteForByte() {
    // Control bytes, the five bytes Windows-1252 leaves undefined and the "?" of a letter
    // it had no byte for, as another program may have written them.
    const QByteArray first("A\nB\x81\t?C\x7f\x8d", 9);
    const QByteArray second("\r\x8f\x90\x9d", 4);
    const QByteArray image = ImageBytes(NothingPlayedThen([&](TLeagueRecord& record) {
        record.SetName(1, first.toStdString());
        record.SetName(2, second.toStdString());
    }));
    TProgram program(image);
    QVERIFY(program.Start());
    TEdit* edit = program.Form1->Edit1;
    QCOMPARE(edit->Text(), FromBytes(first));
    QCOMPARE(program.Form1->StringGrid1->Cell(0, 2), FromBytes(second));
    program.SpinTo(2);
    QCOMPARE(edit->Text(), FromBytes(second));
    program.SpinTo(1);
    TProgram::Click(program.Form1->BitBtn1);
    QCOMPARE(program.FileBytes(), image);
    // What the user adds is made one line; what was there stays.
    TProgram::Click(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    TProgram::Key(Qt::Key_End);
    Paste(QStringLiteral("\t\u0142\ny"));
    QCOMPARE(StoredName(program, 1), first + " l");
    QCOMPARE(edit->Text(), FromBytes(first + " l"));
}

// A name pasted over the old one and the letters typed after it, undone step by step and
// redone, by the keys and by "Ongedaan maken" and "Opnieuw" in the field's menu: the field,
// the record and the name cell go back and forth together.
void TypingTest::undoInNameField() {
    TProgram program(NothingPlayedThen([](TLeagueRecord& record) { record.SetName(2, "Oud"); }));
    QVERIFY(program.Start());
    program.SpinTo(2);
    TEdit* edit = program.Form1->Edit1;
    TProgram::Click(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    const auto shows = [&](const QByteArray& name) {
        return edit->Text() == FromBytes(name) && StoredName(program, 2) == name &&
               program.Form1->StringGrid1->Cell(0, 2) == FromBytes(name);
    };
    // The menu as the right mouse button opens it; `entry` chosen with the mouse.
    const auto choose = [edit](const QString& entry, bool& enabled) {
        const QPoint at = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* found = nullptr;
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (action->text().section(u'\t', 0, 0).remove(u'&') == entry) {
                found = action;
            }
        }
        enabled = found && found->isEnabled();
        if (enabled) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(found).center());
        } else if (menu) {
            menu->close();
        }
    };
    const QKeyCombination redoKey = QKeySequence::keyBindings(QKeySequence::Redo).constFirst()[0];

    TProgram::Key(Qt::Key_A, Qt::ControlModifier);
    Paste(QStringLiteral("\u0141ukasz Wi\u015bniewski\n"));
    QVERIFY(shows("Lukasz Wisniewski"));
    TProgram::Type(QStringLiteral(" \u0107"));
    QVERIFY(shows("Lukasz Wisniewski c"));

    TProgram::Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(shows("Lukasz Wisniewski"));
    bool enabled = false;
    choose(QStringLiteral("Ongedaan maken"), enabled);
    QVERIFY(enabled);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(shows("Oud"));
    choose(QStringLiteral("Ongedaan maken"), enabled);
    QVERIFY(!enabled);
    QVERIFY(shows("Oud"));

    choose(QStringLiteral("Opnieuw"), enabled);
    QVERIFY(enabled);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(shows("Lukasz Wisniewski"));
    TProgram::Key(redoKey.key(), redoKey.keyboardModifiers());
    QVERIFY(shows("Lukasz Wisniewski c"));

    // What another player's name brings along is not undone into this one.
    program.SpinTo(3);
    program.SpinTo(2);
    TProgram::Click(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    TProgram::Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(shows("Lukasz Wisniewski c"));
}

void TypingTest::digitAndArrow() {
    TProgram program;
    QVERIFY(program.Start());
    program.SpinTo(Shown);
    TStringGrid* grid = program.Form1->StringGrid1;
    int events = 0;
    grid->OnSetEditText = [&](int, int, const QString&) {
        ++events;
        program.Form1->StringGrid1SetEditText();
    };
    TProgram::ClickCell(grid, 1, Row);
    Play("3>1>0v");
    // Each character and each move out of the editor raised the edit event.
    QCOMPARE(events, 6);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(3, Row + 1));
    const TLeagueRecord& record = program.League.LeagueRecord;
    const int codes[] = {Won, Drawn, Lost};
    for (int c = 1; c <= 3; ++c) {
        QCOMPARE(grid->Cell(c, Row), QString::number(codes[c - 1]));
        QCOMPARE(record.Result(Row, Shown, c), codes[c - 1]);
        QCOMPARE(record.Result(Shown, Row, MirrorGame(c)), MirrorCode(codes[c - 1]));
    }
}

void TypingTest::arrowsInOpenEditor_data() {
    QTest::addColumn<QString>("keys"); // typed on the cell in column 3, row 5
    QTest::addColumn<QPoint>("current");
    QTest::addColumn<QString>("cell"); // the text of that cell afterwards
    QTest::addColumn<bool>("open");    // whether the editor is still open
    QTest::newRow("Right at the end moves") << "31>" << QPoint(4, Row) << "31" << false;
    QTest::newRow("Left inside moves the caret") << "31<0" << QPoint(3, Row) << "301" << true;
    QTest::newRow("Left at the start moves") << "31<<<" << QPoint(2, Row) << "31" << false;
    QTest::newRow("Right inside moves the caret") << "31<>0" << QPoint(3, Row) << "310" << true;
    QTest::newRow("a selection ends first") << "31{>" << QPoint(3, Row) << "31" << true;
    QTest::newRow("then Right moves") << "31{>>" << QPoint(4, Row) << "31" << false;
    QTest::newRow("F2 selects all: Left ends it") << "3v^F<" << QPoint(3, Row) << "3" << true;
    QTest::newRow("then Left moves") << "3v^F<<" << QPoint(2, Row) << "3" << false;
    QTest::newRow("Up inside the text") << "31<^" << QPoint(3, Row - 1) << "31" << false;
    QTest::newRow("Down inside the text") << "31<v" << QPoint(3, Row + 1) << "31" << false;
}

void TypingTest::arrowsInOpenEditor() {
    QFETCH(QString, keys);
    QFETCH(QPoint, current);
    QFETCH(QString, cell);
    QFETCH(bool, open);
    TProgram program;
    QVERIFY(program.Start());
    program.SpinTo(Shown);
    TStringGrid* grid = program.Form1->StringGrid1;
    TProgram::ClickCell(grid, 3, Row);
    Play(keys);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), current);
    QCOMPARE(grid->EditorOpen(), open);
    QCOMPARE(grid->Cell(3, Row), cell);
    // The first digit stored a win; the longer numbers change nothing.
    QCOMPARE(program.League.LeagueRecord.Result(Row, Shown, 3), Won);
}

void TypingTest::typingAfterSpinnerReplacesCell_data() {
    QTest::addColumn<int>("nextCode"); // what the next player's cell holds, 9 for nothing
    QTest::newRow("the same text") << int(Drawn);
    QTest::newRow("another text") << int(Lost);
    QTest::newRow("an empty cell") << int(NotPlayed);
}

void TypingTest::typingAfterSpinnerReplacesCell() {
    QFETCH(int, nextCode);
    constexpr int col = 2;
    TProgram program(NothingPlayedThen([nextCode](TLeagueRecord& record) {
        Store(record, {Row, Shown + 1, col, nextCode});
    }));
    QVERIFY(program.Start());
    program.SpinTo(Shown);
    TStringGrid* grid = program.Form1->StringGrid1;
    TProgram::ClickCell(grid, col, Row);
    TProgram::Type("1");
    TProgram::Click(program.Form1->UpDown1->RightButton());
    QCOMPARE(program.League.SelectedPlayer, Shown + 1);
    TProgram::Type("3");
    QCOMPARE(grid->Cell(col, Row), QStringLiteral("3"));
    TProgram::Key(Qt::Key_Return);
    const TLeagueRecord& record = program.League.LeagueRecord;
    QCOMPARE(record.Result(Row, Shown + 1, col), Won);
    QCOMPARE(record.Result(Shown + 1, Row, MirrorGame(col)), Lost);
    QCOMPARE(record.Result(Row, Shown, col), Drawn);
}

void TypingTest::wheelMovesNoGrid() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TForm1* window = program.Form1;
    TStringGrid* grid = window->StringGrid1;
    TProgram::ClickCell(grid, 6, 15);
    const QImage before = grid->grab().toImage();
    const QPoint middle = grid->geometry().center();
    const QPoint turns[] = {{0, -120}, {0, -1200}, {0, 120}, {-120, 0}, {120, 0}, {-1200, -1200}};
    for (const QPoint turn : turns) {
        Wheel(window, middle, turn);
    }
    QCOMPARE(grid->grab().toImage(), before);
    // Also over an open editor.
    TProgram::Key(Qt::Key_F2);
    for (const QPoint turn : turns) {
        Wheel(window, grid->mapTo(window, CellCentre(grid, 6, 15)), turn);
    }
    TProgram::Key(Qt::Key_Return);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(6, 15));
    QCOMPARE(grid->grab().toImage(), before);
}

QTEST_MAIN(TypingTest)
#include "typing_test.moc"
