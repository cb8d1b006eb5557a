// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse and key input for the main window.
#include "Driving.h"

#include "edit.h"
#include "programfixture.h"
#include "qorunit1.h"
#include "stringgrid.h"
#include "updown.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

void TypeIntoCell(TStringGrid* grid, int col, int row, const QString& text) {
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(col, row).center());
    // The first key opens the editor; the editor takes the rest.
    for (const QChar ch : text) {
        QTest::keyClicks(grid->EditorOpen() ? static_cast<QWidget*>(grid->Editor()) : grid,
                         QString(ch));
    }
    QTest::keyClick(grid->EditorOpen() ? static_cast<QWidget*>(grid->Editor()) : grid,
                    Qt::Key_Return);
}

void TypeName(TForm1* form, const QString& text) {
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    // One key event per character with the character as its text, so that letters
    // beyond Latin-1 (the euro sign) arrive as typed.
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Click, form->Edit1, Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
    }
}
