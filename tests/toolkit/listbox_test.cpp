// SPDX-License-Identifier: GPL-3.0-or-later
// The list box's rows: fixed 15-pixel rows drawn the default way (background filled,
// text on one line 2 pixels from the left edge, vertically centred, clipped, "&" as
// itself), no border, one selected row at a time, and right alignment only for a
// right-to-left list in a right-to-left application.
#include "listbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

const QColor Paper(255, 255, 255);
const QColor Ink(0, 0, 0);

// A list as the ranking window has them, in plain black on white.
std::unique_ptr<TListBox> MakeList(int width, const QStringList& rows) {
    auto list = std::make_unique<TListBox>();
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(13);
    font.setBold(true);
    list->setFont(font);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Paper);
    palette.setColor(QPalette::Text, Ink);
    list->setPalette(palette);
    list->resize(width, 241);
    for (const QString& row : rows) {
        list->Add(row);
    }
    return list;
}

QImage Picture(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the dark pixels of `area`.
QRect InkBox(const QImage& image, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace

class ListBoxTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    void rowsAreFifteenPixelsWithoutBorder() {
        auto list = MakeList(120, {"een", "twee", "drie"});
        list->show();
        QCOMPARE(list->contentsRect(), list->rect());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list->ItemRect(i), QRect(0, 15 * i, 120, 15));
        }
        QCOMPARE(list->Count(), 3);
        QCOMPARE(list->Item(1), QString("twee"));
        list->Clear();
        QCOMPARE(list->Count(), 0);
        QCOMPARE(list->Item(0), QString());
    }

    void fifteenRowsFitWithoutScrolling() {
        QStringList rows;
        for (int i = 1; i <= 15; ++i) {
            rows << QString::number(i);
        }
        auto list = MakeList(33, rows);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QVERIFY(list->findChildren<QScrollBar*>().isEmpty());
        QCOMPARE(list->ItemRect(14).bottom(), 15 * 15 - 1);
    }

    void textIsPlacedTwoPixelsInAndCentred_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << "Bram Jansen";
        QTest::newRow("ampersand drawn as itself") << "A&B";
        QTest::newRow("average") << "2333";
    }

    void textIsPlacedTwoPixelsInAndCentred() {
        QFETCH(QString, text);
        auto list = MakeList(215, {"", text});
        const QImage picture = Picture(*list);
        const QRect row(0, 15, 215, 15);
        const QRect ink = InkBox(picture, row);
        QVERIFY(!ink.isEmpty());

        // Where the default drawing puts the glyphs: the text box 2 pixels in from the
        // left and centred in the row, the ink where the font's glyphs have it.
        const QFontMetrics metrics(list->font());
        const int baseline =
            row.top() + (row.height() - metrics.height() + 1) / 2 + metrics.ascent();
        const QRect expected = metrics.tightBoundingRect(text).translated(2, baseline);
        QVERIFY2(
            qAbs(ink.left() - expected.left()) <= 1,
            qPrintable(
                QString("ink starts at %1, expected %2").arg(ink.left()).arg(expected.left())));
        QVERIFY2(
            qAbs(ink.right() - expected.right()) <= 1,
            qPrintable(
                QString("ink ends at %1, expected %2").arg(ink.right()).arg(expected.right())));
        QVERIFY2(qAbs(ink.top() - expected.top()) <= 1 &&
                     qAbs(ink.bottom() - expected.bottom()) <= 1,
                 qPrintable(QString("ink rows %1..%2, expected %3..%4")
                                .arg(ink.top())
                                .arg(ink.bottom())
                                .arg(expected.top())
                                .arg(expected.bottom())));
        // The rest of the row is its background.
        QCOMPARE(InkBox(picture, QRect(0, 0, 215, 15)), QRect());
        QCOMPARE(picture.pixelColor(214, 16), Paper);
    }

    // A text wider than the list is cut at its edge, not shortened with an ellipsis.
    void longTextIsClippedNotElided() {
        const QString text = "Oudshoornmeijerbakker";
        auto list = MakeList(60, {text});
        const QImage picture = Picture(*list);

        QImage expected(60, 241, QImage::Format_RGB32);
        expected.fill(Paper);
        {
            QPainter painter(&expected);
            painter.setFont(list->font());
            painter.setPen(Ink);
            painter.setClipRect(QRect(0, 0, 60, 15));
            painter.drawText(QRect(2, 0, 58, 15),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        // Compare in the row's right half, where an ellipsis would stand.
        const QRect tail(30, 0, 30, 15);
        QCOMPARE(InkBox(picture, tail), InkBox(expected, tail));
        QVERIFY(InkBox(picture, tail).right() >= 57);
    }

    void oneRowAtATimeIsSelected() {
        auto list = MakeList(120, {"een", "twee", "drie"});
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QTest::mouseClick(list.get(), Qt::LeftButton, {}, QPoint(10, 7));
        QTest::mouseClick(list.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(10, 37));
        QTest::mouseClick(list.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 22));
        QCOMPARE(list->ItemIndex(), 1);
        QCOMPARE(list->Item(list->ItemIndex()), QString("twee"));
        // On screen the selected row is drawn in the highlight colour.
        const QImage picture = Picture(*list);
        QCOMPARE(picture.pixelColor(110, 22),
                 list->palette().color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(picture.pixelColor(110, 37), Paper);
    }

    void rightToLeftOnlyWhereTheApplicationRunsRightToLeft_data() {
        QTest::addColumn<Qt::LayoutDirection>("application");
        QTest::addColumn<bool>("listRightToLeft");
        QTest::addColumn<bool>("rightAligned");
        QTest::newRow("left-to-right program, right-to-left list")
            << Qt::LeftToRight << true << false;
        QTest::newRow("right-to-left program, right-to-left list")
            << Qt::RightToLeft << true << true;
        QTest::newRow("right-to-left program, ordinary list") << Qt::RightToLeft << false << false;
        QTest::newRow("left-to-right program, ordinary list") << Qt::LeftToRight << false << false;
    }

    void rightToLeftOnlyWhereTheApplicationRunsRightToLeft() {
        QFETCH(Qt::LayoutDirection, application);
        QFETCH(bool, listRightToLeft);
        QFETCH(bool, rightAligned);
        QGuiApplication::setLayoutDirection(application);
        QWidget window;
        window.resize(100, 260);
        auto list = MakeList(54, {"2333"});
        list->setParent(&window);
        list->SetRightToLeft(listRightToLeft);
        QCOMPARE(list->IsRightToLeft(), listRightToLeft);
        const QImage picture = Picture(*list);
        const QRect ink = InkBox(picture, QRect(0, 0, 54, 15));
        const QFontMetrics metrics(list->font());
        const QRect glyphs = metrics.tightBoundingRect("2333");
        if (rightAligned) {
            // The text box ends 2 pixels from the right edge.
            const int rightBearing = metrics.horizontalAdvance("2333") - 1 - glyphs.right();
            const int expected = 54 - 2 - 1 - rightBearing;
            QVERIFY2(
                qAbs(ink.right() - expected) <= 1,
                qPrintable(QString("ink ends at %1, expected %2").arg(ink.right()).arg(expected)));
        } else {
            QVERIFY2(qAbs(ink.left() - (2 + glyphs.left())) <= 1,
                     qPrintable(QString("ink starts at %1").arg(ink.left())));
        }
    }
};

QTEST_MAIN(ListBoxTest)
#include "listbox_test.moc"
