// SPDX-License-Identifier: GPL-3.0-or-later
// The edit field's font: one set while its window is hidden reaches the text when the
// window is shown, and the field then looks and measures exactly as one that had the
// font from the start. Its undo and redo, by keys and by its context menu, after typing,
// pasting and the rewrites of its input rules.
#include "edit.h"
#include "fonts.h"
#include "form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

namespace {

const QString Text = QStringLiteral("Tavenor competitiestand na speelweek");

struct TFieldWindow {
    TForm Window;
    TEdit* Field = nullptr;

    TFieldWindow() {
        Window.resize(300, 40);
        Window.setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
        Field = new TEdit(&Window);
        Field->SetBounds(8, 8, 280, 24);
        Field->SetBorder(false);
        // No text cursor in the pictures.
        Field->setFocusPolicy(Qt::NoFocus);
    }
};

// A field shown and focused in a window of its own, holding `text` as the program's.
struct TFocusedField {
    TForm Window;
    TEdit* Field = nullptr;
    QStringList Changes; // the field's text at each OnChange

    explicit TFocusedField(const QString& text) {
        Window.resize(300, 40);
        Field = new TEdit(&Window);
        Field->SetBounds(8, 8, 280, 24);
        Field->OnChange = [this] { Changes << Field->Text(); };
        Field->SetText(text);
        Changes.clear();
        Window.show();
        Field->setFocus();
    }
};

// One action of a row's script: "t" types its text key by key, "p" pastes its text with
// Ctrl+V, "<" and ">" are the Left and Right keys, "b" Backspace, "a" Ctrl+A, "z" the undo key, "y"
// the redo key, "s" the program setting its text.
void Act(TEdit* field, const QString& action) {
    const QChar code = action.front();
    const QString text = action.mid(1);
    const auto keys = [field](QKeySequence::StandardKey key) {
        const QKeyCombination first = QKeySequence::keyBindings(key).constFirst()[0];
        QTest::keyClick(field, first.key(), first.keyboardModifiers());
    };
    switch (code.unicode()) {
    case u't':
        QTest::keyClicks(field, text);
        break;
    case u'p':
        QApplication::clipboard()->setText(text);
        keys(QKeySequence::Paste);
        break;
    case u'<':
        QTest::keyClick(field, Qt::Key_Left);
        break;
    case u'>':
        QTest::keyClick(field, Qt::Key_Right);
        break;
    case u'b':
        QTest::keyClick(field, Qt::Key_Backspace);
        break;
    case u'a':
        keys(QKeySequence::SelectAll);
        break;
    case u'z':
        keys(QKeySequence::Undo);
        break;
    case u'y':
        keys(QKeySequence::Redo);
        break;
    case u's':
        field->SetText(text);
        break;
    }
}

// Opens the field's context menu as the right mouse button does.
QMenu* ContextMenu(QWidget* field) {
    const QPoint at = field->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The entry of `menu` whose text begins with `text` (Qt's English texts here).
QAction* Entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text().remove(u'&').startsWith(text)) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class EditTest : public QObject {
    Q_OBJECT
private slots:
    void fontReachesTheText_data();
    void fontReachesTheText();
    void undoAndRedo_data();
    void undoAndRedo();
    void contextMenuUndoesAPaste();
    void typedTextRewrittenAsAWhole_data();
    void typedTextRewrittenAsAWhole();
};

void EditTest::fontReachesTheText_data() {
    QTest::addColumn<bool>("shownBefore"); // the window shown and hidden before the change
    QTest::addColumn<bool>("textFirst");   // the text set before the font

    QTest::newRow("never shown, font first") << false << false;
    QTest::newRow("never shown, text first") << false << true;
    QTest::newRow("hidden again, font first") << true << false;
    QTest::newRow("hidden again, text first") << true << true;
}

void EditTest::fontReachesTheText() {
    QFETCH(bool, shownBefore);
    QFETCH(bool, textFirst);
    const QFont larger = DesignFont(QStringLiteral("MS Sans Serif"), 15, true);

    // The reference: a field whose window was shown when the font was set.
    TFieldWindow reference;
    reference.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference.Window));
    reference.Field->setFont(larger);
    reference.Field->SetText(Text);

    TFieldWindow tested;
    if (shownBefore) {
        tested.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tested.Window));
        tested.Window.hide();
    }
    if (textFirst) {
        tested.Field->SetText(Text);
    }
    tested.Field->setFont(larger);
    if (!textFirst) {
        tested.Field->SetText(Text);
    }
    // What the field says of its font holds at once.
    QCOMPARE(tested.Field->font(), larger);
    QCOMPARE(tested.Field->sizeHint(), reference.Field->sizeHint());

    tested.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tested.Window));
    // Where a click lands in the text follows the text's layout.
    for (int x = 10; x < 280; x += 30) {
        QCOMPARE(tested.Field->cursorPositionAt(QPoint(x, 12)),
                 reference.Field->cursorPositionAt(QPoint(x, 12)));
    }
    QCOMPARE(tested.Field->grab().toImage(), reference.Field->grab().toImage());
}

void EditTest::undoAndRedo_data() {
    QTest::addColumn<QString>("start");      // the program's text
    QTest::addColumn<bool>("upper");         // an input rule that writes capitals
    QTest::addColumn<QStringList>("script"); // see Act
    QTest::addColumn<QStringList>("shown");  // the field's text after each action

    QTest::newRow("typing undone as one step, and redone")
        << "Jan" << false << QStringList{"t Smit", "z", "y"}
        << QStringList{"Jan Smit", "Jan", "Jan Smit"};
    QTest::newRow("a paste is a step of its own")
        << "" << false << QStringList{"tPiet", "p Jansen", "tje", "z", "z", "z", "z"}
        << QStringList{"Piet", "Piet Jansen", "Piet Jansenje", "Piet Jansen", "Piet", "", ""};
    QTest::newRow("a paste the single-line rule cut")
        << "Oud" << false << QStringList{"a", "pPiet\nJansen", "z", "y"}
        << QStringList{"Oud", "Piet", "Oud", "Piet"};
    QTest::newRow("a paste the input rule rewrote")
        << "" << true << QStringList{"tab", "pcd", "z", "z", "y", "y"}
        << QStringList{"AB", "ABCD", "AB", "", "AB", "ABCD"};
    QTest::newRow("typing over a selection, back to the selection")
        << "Oud" << false << QStringList{"a", "tNieuw", "z", "tX"}
        << QStringList{"Oud", "Nieuw", "Oud", "X"};
    QTest::newRow("a moved caret begins a new step")
        << "" << false << QStringList{"tab", "<", "tc", "z", "z"}
        << QStringList{"ab", "ab", "acb", "ab", ""};
    QTest::newRow("deletions by key undone as one step")
        << "Jansen" << false << QStringList{"b", "b", "b", "z"}
        << QStringList{"Janse", "Jans", "Jan", "Jansen"};
    QTest::newRow("a new change drops what could be redone")
        << "" << false << QStringList{"tab", "z", "tc", "y"} << QStringList{"ab", "", "c", "c"};
    QTest::newRow("the program's text starts afresh")
        << "" << false << QStringList{"tab", "sOud", "z"} << QStringList{"ab", "Oud", "Oud"};
}

void EditTest::undoAndRedo() {
    QFETCH(QString, start);
    QFETCH(bool, upper);
    QFETCH(QStringList, script);
    QFETCH(QStringList, shown);
    TFocusedField window(start);
    if (upper) {
        window.Field->SetInputRule([](const QString& text) { return text.toUpper(); });
    }
    QTRY_COMPARE(QApplication::focusWidget(), window.Field);
    window.Field->end(false);
    QString before = start;
    for (qsizetype i = 0; i < script.size(); ++i) {
        Act(window.Field, script[i]);
        QCOMPARE(window.Field->Text(), shown[i]);
        // The owner heard of each change, undoing and redoing included, as it stood then.
        if (shown[i] != before) {
            QVERIFY(!window.Changes.isEmpty());
            QCOMPARE(window.Changes.constLast(), shown[i]);
        }
        before = shown[i];
        window.Changes.clear();
    }
}

// Right after a paste the menu's "Undo" can be chosen, and then "Redo"; each shows the
// field's text of before and after, caret and selection as they were.
void EditTest::contextMenuUndoesAPaste() {
    TFocusedField window(QStringLiteral("Oud"));
    window.Field->SetInputRule([](const QString& text) { return text.toUpper(); });
    QTRY_COMPARE(QApplication::focusWidget(), window.Field);
    Act(window.Field, QStringLiteral("a"));
    Act(window.Field, QStringLiteral("pnieuw"));
    QCOMPARE(window.Field->Text(), QStringLiteral("NIEUW"));

    QMenu* menu = ContextMenu(window.Field);
    QVERIFY(menu);
    QAction* undo = Entry(menu, QStringLiteral("Undo"));
    QVERIFY(undo);
    QVERIFY(undo->isEnabled());
    QVERIFY(!Entry(menu, QStringLiteral("Redo"))->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(undo).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(window.Field->Text(), QStringLiteral("Oud"));
    QCOMPARE(window.Field->selectedText(), QStringLiteral("Oud"));

    menu = ContextMenu(window.Field);
    QVERIFY(menu);
    QVERIFY(!Entry(menu, QStringLiteral("Undo"))->isEnabled());
    QAction* redo = Entry(menu, QStringLiteral("Redo"));
    QVERIFY(redo->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(redo).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(window.Field->Text(), QStringLiteral("NIEUW"));
    QCOMPARE(window.Field->cursorPosition(), 5);
    QCOMPARE(window.Changes, (QStringList{"NIEUW", "Oud", "NIEUW"}));
}

// A rule that reads two letters together, as ICU's Greek does with "ου": "qu" is written
// "kw", a "q" on its own "k".
QString Spelled(const QString& text) {
    return QString(text).replace(QStringLiteral("qu"), QStringLiteral("kw")).replace(u'q', u'k');
}

void EditTest::typedTextRewrittenAsAWhole_data() {
    QTest::addColumn<QStringList>("script"); // see Act
    QTest::addColumn<QString>("shown");

    QTest::newRow("pasted") << QStringList{"paqua"} << "akwa";
    QTest::newRow("typed") << QStringList{"taqua"} << "akwa";
    QTest::newRow("typed after a paste") << QStringList{"paq", "tua"} << "akwa";
    QTest::newRow("caret moved away and back") << QStringList{"taq", "<", ">", "tu"} << "akw";
    QTest::newRow("the letter before deleted") << QStringList{"taqq", "b", "tu"} << "aku";
    QTest::newRow("undone, then typed") << QStringList{"taq", "z", "tu"} << "u";
}

void EditTest::typedTextRewrittenAsAWhole() {
    QFETCH(QStringList, script);
    QFETCH(QString, shown);
    TFocusedField window(QString{});
    window.Field->SetInputRule(Spelled);
    QTRY_COMPARE(QApplication::focusWidget(), window.Field);
    for (const QString& action : script) {
        Act(window.Field, action);
    }
    QCOMPARE(window.Field->Text(), shown);
    QCOMPARE(window.Field->cursorPosition(), shown.size());
}

QTEST_MAIN(EditTest)
#include "edit_test.moc"
