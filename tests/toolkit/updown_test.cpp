// SPDX-License-Identifier: GPL-3.0-or-later
// The up-down control on its own: where a step starts (the number its field shows, read
// by the owner's hook or, without one, as plain decimal; else its own position), the
// ends it stops at, and the click event after a step that moved.
#include "edit.h"
#include "form.h"
#include "updown.h"

#include <QTest>
#include <QToolButton>

class UpDownTest : public QObject {
    Q_OBJECT
private slots:
    void step_data();
    void step();
};

void UpDownTest::step_data() {
    QTest::addColumn<bool>("hook"); // reads a text as its number of characters
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("key"); // an arrow button, or a key in the field
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("clicks");

    const int right = Qt::Key_Right;
    const int left = Qt::Key_Left;
    QTest::newRow("hook reads the field") << true << "abc" << right << "4" << 1;
    QTest::newRow("hook, down") << true << "abc" << left << "2" << 1;
    QTest::newRow("hook, Up key") << true << "abcdef" << int(Qt::Key_Up) << "7" << 1;
    QTest::newRow("hook ignores decimal") << true << "12" << right << "3" << 1;
    QTest::newRow("hook out of range: own position")
        << true << "abcdefghijklmnopq" << right << "9" << 1;
    QTest::newRow("decimal") << false << "12" << right << "13" << 1;
    QTest::newRow("decimal, Down key") << false << "12" << int(Qt::Key_Down) << "11" << 1;
    QTest::newRow("no number: own position") << false << "twaalf" << left << "7" << 1;
    QTest::newRow("stops at the top") << false << "15" << right << "15" << 0;
    QTest::newRow("stops at the bottom") << false << "1" << left << "1" << 0;
}

void UpDownTest::step() {
    QFETCH(bool, hook);
    QFETCH(QString, shown);
    QFETCH(int, key);
    QFETCH(QString, after);
    QFETCH(int, clicks);

    TForm window;
    window.resize(200, 60);
    auto* field = new TEdit(&window);
    field->SetBounds(8, 8, 40, 21);
    auto* spinner = new TUpDown(&window);
    spinner->SetBounds(48, 8, 79, 21);
    spinner->SetRange(1, 15);
    spinner->SetPosition(8);
    spinner->SetAssociate(field);
    if (hook) {
        spinner->ReadNumber = [](const QString& text) { return int(text.size()); };
    }
    int raised = 0;
    spinner->OnClick = [&raised] { ++raised; };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    field->SetText(shown);
    if (key == Qt::Key_Right || key == Qt::Key_Left) {
        QTest::mouseClick(key == Qt::Key_Right ? spinner->RightButton() : spinner->LeftButton(),
                          Qt::LeftButton);
    } else {
        field->setFocus();
        QTest::keyClick(field, Qt::Key(key));
    }
    QCOMPARE(field->Text(), after);
    QCOMPARE(raised, clicks);
    QCOMPARE(spinner->Position(), clicks ? after.toInt() : 8);
}

QTEST_MAIN(UpDownTest)
#include "updown_test.moc"
