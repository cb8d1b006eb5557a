// What assistive technology learns of the windows: every control's caption, hint or
// role, and the text of each grid cell.
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "stringgrid.h"
#include "updown.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleTableInterface>
#include <QTest>
#include <QToolButton>

using namespace qordeclar;

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void controlsReportCaptionHintOrRole();
    void gridCellsCanBeRead();
};

void AccessibilityTest::controlsReportCaptionHintOrRole() {
    TProgram program;
    QVERIFY(program.Start());
    TForm1* form = program.Form1;
    struct TExpected {
        QWidget* Widget;
        QAccessible::Role Role;
        QString Name;
        QString Description;
    };
    const TExpected expected[] = {
        {form, QAccessible::Client, "Parvex Windows", ""},
        {form->BitBtn1, QAccessible::Button, "Berekenen", ""},
        {form->BitBtn4, QAccessible::Button, "Bewaar + stop", ""},
        {form->BitBtn6, QAccessible::Button, "Wis alle uitslagen", ""},
        {form->Edit1, QAccessible::EditableText, "", "zwartspeler"},
        {form->Edit2, QAccessible::EditableText, "", ""},
        {form->UpDown1->LeftButton(), QAccessible::Button, "Lager", ""},
        {form->UpDown1->RightButton(), QAccessible::Button, "Hoger", ""},
        {form->StringGrid1, QAccessible::Table, "", ""},
        {program.Form2->BitBtn2, QAccessible::Button, "Terug", ""},
    };
    for (const TExpected& item : expected) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item.Widget);
        QVERIFY(iface);
        QCOMPARE(iface->role(), item.Role);
        if (!item.Name.isEmpty()) {
            QCOMPARE(iface->text(QAccessible::Name).trimmed(), item.Name);
        }
        if (!item.Description.isEmpty()) {
            QCOMPARE(iface->text(QAccessible::Description), item.Description);
        }
    }
}

void AccessibilityTest::gridCellsCanBeRead() {
    TProgram program(LeagueImage([](TLeagueRecord& record) {
        record.SetName(2, "Bram");
        record.SetResult(2, 1, 5, Won);
    }));
    QVERIFY(program.Start());
    for (TStringGrid* grid : {program.Form1->StringGrid1, program.Form2->StringGrid1}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(iface);
        QAccessibleTableInterface* table = iface->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 16);
        QCOMPARE(table->columnCount(), grid->ColCount());
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < grid->ColCount(); ++col) {
                QAccessibleInterface* cell = table->cellAt(row, col);
                QVERIFY(cell);
                QCOMPARE(cell->text(QAccessible::Name), grid->Cell(col, row));
            }
        }
    }
    QCOMPARE(program.Form1->StringGrid1->Cell(5, 2), QStringLiteral("3"));
    QCOMPARE(program.Form1->StringGrid1->Cell(0, 2), QStringLiteral("Bram"));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
