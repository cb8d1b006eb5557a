// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts in the program's windows are Dutch whatever the desktop's language (this
// test runs under an English locale): the context menus of the name field and of the
// cell editor, opened by the right mouse button. Without the translation they stay
// English, and nothing is reported.
#include "programfixture.h"

#include "edit.h"
#include "qorunit1.h"
#include "qttranslation.h"
#include "stringgrid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Right-clicks `field` and returns the menu's entries without their accelerator marks and
// shortcuts; the menu is closed again.
QStringList MenuEntries(QWidget* field) {
    const QPoint at = field->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &event);
    QStringList entries;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        return entries;
    }
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            entries << action->text().section(u'\t', 0, 0).remove(u'&');
        }
    }
    menu->close();
    return entries;
}

const QStringList Dutch = {"Ongedaan maken", "Opnieuw",     "Knippen",         "Kopiëren",
                           "Plakken",        "Verwijderen", "Alles selecteren"};
const QStringList English = {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"};

} // namespace

class QtTextsTest : public QObject {
    Q_OBJECT
private slots:
    void contextMenusAreDutch();
    void missingTranslationLeavesEnglish();
};

void QtTextsTest::contextMenusAreDutch() {
    QVERIFY(QLocale::system().language() != QLocale::Dutch);
    TProgram program;
    QVERIFY(program.Start());
    QCOMPARE(MenuEntries(program.Form1->Edit1), Dutch);
    TStringGrid* grid = program.Form1->StringGrid1;
    TProgram::ClickCell(grid, 2, 3);
    TProgram::Key(Qt::Key_F2);
    QVERIFY(grid->EditorOpen());
    QCOMPARE(MenuEntries(QApplication::focusWidget()), Dutch);
}

void QtTextsTest::missingTranslationLeavesEnglish() {
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    static QStringList reported;
    reported.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { reported << text; });
    const auto translation = InstallQtTranslation(QStringLiteral("nl"), empty.path());
    qInstallMessageHandler(previous);
    QVERIFY(!translation);
    QCOMPARE(reported, QStringList());
    TEdit field(nullptr);
    field.show();
    QCOMPARE(MenuEntries(&field), English);
}

QTEST_MAIN(QtTextsTest)
#include "qttexts_test.moc"
