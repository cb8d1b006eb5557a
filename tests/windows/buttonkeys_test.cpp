// SPDX-License-Identifier: GPL-3.0-or-later
// The keys that press a focused button: Enter, the keypad's Enter and Space, on the
// main window's commands and the report windows' buttons.
#include "programfixture.h"

#include "bitbtn.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"

#include <QApplication>
#include <QTest>

using namespace qordeclar;

namespace {

// One key press as a single table value: the two Enter keys differ in both key code and modifier,
// so the pair has to travel together.
struct TPress {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
};

} // namespace

// Lets QVariant carry a TPress, which addColumn and QFETCH need. The macro has to stand at global
// scope, after the full type and before its first use as a column.
Q_DECLARE_METATYPE(TPress)

class ButtonKeysTest : public QObject {
    Q_OBJECT
private slots:
    void pressesFocusedButton_data();
    void pressesFocusedButton();
    void heldEnterPressesOnce();
};

// Crosses seven buttons with three presses into 21 rows, such as "Printen matrix, keypad Enter".
// The button texts are lookup keys for the table in pressesFocusedButton and must match it
// exactly.
void ButtonKeysTest::pressesFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<TPress>("press");
    const std::pair<const char*, TPress> presses[] = {
        {"Enter", {Qt::Key_Return, Qt::NoModifier}},
        {"keypad Enter", {Qt::Key_Enter, Qt::KeypadModifier}},
        {"Space", {Qt::Key_Space, Qt::NoModifier}},
    };
    for (const char* button :
         {"Berekenen", "Printen ranglijst", "Printen matrix", "Wis alle uitslagen", "Bewaar + stop",
          "Terug (ranglijst)", "Terug (matrix)"}) {
        for (const auto& [name, press] : presses) {
            QTest::addRow("%s, %s", button, name) << QString::fromLatin1(button) << press;
        }
    }
}

void ButtonKeysTest::pressesFocusedButton() {
    QFETCH(QString, button);
    QFETCH(TPress, press);
    TProgram program(ThreePlayers());
    // Only the "Wis alle uitslagen" rows expect a question; "Nee" is the answer prepared for it.
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("Nee")));
    QVERIFY(program.Start());
    TForm1* form = program.Form1;
    TSaveCounter saves(program.Folder());
    const std::pair<const char*, TBitBtn*> buttons[] = {
        {"Berekenen", form->BitBtn1},
        {"Printen ranglijst", form->BitBtn2},
        {"Printen matrix", form->BitBtn5},
        {"Wis alle uitslagen", form->BitBtn6},
        {"Bewaar + stop", form->BitBtn4},
        {"Terug (ranglijst)", program.Form3->BitBtn2},
        {"Terug (matrix)", program.Form2->BitBtn2},
    };
    TBitBtn* target = nullptr;
    for (const auto& [name, candidate] : buttons) {
        if (button == QLatin1String(name)) {
            target = candidate;
        }
    }
    // A button text without a partner in the table above leaves target null, and the row stops
    // here.
    QVERIFY(target);
    // Stays null for the five main window buttons; the last branch below relies on it being set
    // for the other two.
    TForm* report = target == program.Form3->BitBtn2   ? static_cast<TForm*>(program.Form3)
                    : target == program.Form2->BitBtn2 ? static_cast<TForm*>(program.Form2)
                                                       : nullptr;
    // A report window must be active before its button can become the application's focus widget,
    // so it is shown and awaited first.
    if (report) {
        report->Show();
        QVERIFY(TProgram::WaitActive(report));
    }
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, press.Key, press.Modifiers);

    if (target == form->BitBtn1) {
        QCOMPARE(saves.Count(), 1);
        // The entry may go on after the name, so only its beginning is compared.
        QVERIFY(QString::fromStdString(program.League.RankingTable.RankName.Entries[1])
                    .startsWith(QStringLiteral("Bram Jansen")));
    } else if (target == form->BitBtn2) {
        QTRY_VERIFY(program.Form3->isVisible());
    } else if (target == form->BitBtn5) {
        QTRY_VERIFY(program.Form2->isVisible());
    } else if (target == form->BitBtn6) {
        QTRY_COMPARE(boxes.Seen.size(), qsizetype(1));
        QCOMPARE(boxes.Seen.front().Text, QStringLiteral("Alle uitslagen wissen?"));
    } else if (target == form->BitBtn4) {
        QVERIFY(program.Application->Terminated());
        QCOMPARE(saves.Count(), 1);
    } else {
        // Only the two "Terug" buttons get here, so report is not null.
        QTRY_VERIFY(!report->isVisible());
    }
}

void ButtonKeysTest::heldEnterPressesOnce() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TSaveCounter saves(program.Folder());
    TBitBtn* button = program.Form1->BitBtn1;
    button->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), button);
    QTest::keyPress(button, Qt::Key_Return);
    for (int i = 0; i < 5; ++i) {
        // QTest::keyPress has no argument for auto-repeat, so the event is built by hand with its
        // last argument true. sendEvent delivers it before returning, so a local object will do.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                         true);
        QApplication::sendEvent(button, &repeat);
    }
    QTest::keyRelease(button, Qt::Key_Return);
    // One press of this button saves once, so a count of 1 after the press, five repeats and the
    // release means that only the first press counted.
    QCOMPARE(saves.Count(), 1);
}

QTEST_MAIN(ButtonKeysTest)
#include "buttonkeys_test.moc"
