// SPDX-License-Identifier: GPL-3.0-or-later
// The edit field's font: one set while its window is hidden reaches the text when the
// window is shown, and the field then looks and measures exactly as one that had the
// font from the start.
#include "edit.h"
#include "fonts.h"
#include "form.h"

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

} // namespace

class EditTest : public QObject {
    Q_OBJECT
private slots:
    void fontReachesTheText_data();
    void fontReachesTheText();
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

QTEST_MAIN(EditTest)
#include "edit_test.moc"
