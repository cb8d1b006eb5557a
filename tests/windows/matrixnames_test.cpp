// SPDX-License-Identifier: GPL-3.0-or-later
// The names in the matrix window's grids, in their "Small Fonts" of 9 pixels, at the
// screen scale of the registration (1 or 2): every pixel of a name's ink lies inside its
// cell, off the cell's grid lines, and none of it is cut off (accents above capitals,
// the tails of "j", "g", "p", "y"). Compared with the same grid without the name, and with
// the name alone in a cell high enough for anything.
#include "programfixture.h"

#include "bitbtn.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "stringgrid.h"

#include <QTest>

using namespace qordeclar;

namespace {

// Windows-1252, as the league holds names; on rows apart, row 3 being a pixel higher.
struct TName {
    int Row;
    const char* Text;
};
const TName Names[] = {
    {3, "\xd1"}, // Ñ
    {5, "Ren\xe9"
        "e Dubois"}, // Renée
    {7, "Dijkstra"},
    {9, "\xc5gje \xc9pyqg \xd6zturk"}, // Ågje Épyqg Öztürk, minus the ü
    {11, "\xc7\xc0\xc2 jy"},           // ÇÀÂ jy
};

// Every name, or every name but the one at `except`.
QByteArray WithNames(const TName* except = nullptr) {
    return ImageBytes(NothingPlayedThen([except](TLeagueRecord& record) {
        for (const TName& name : Names) {
            if (&name != except) {
                record.SetName(name.Row, name.Text);
            }
        }
    }));
}

// The grid as the screen shows it, in device pixels.
QImage Shown(TProgram& program) {
    TProgram::Click(program.Form1->BitBtn5); // "Printen matrix"
    if (!TProgram::WaitActive(program.Form2)) {
        return {};
    }
    return program.Form2->StringGrid1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect Device(const QRect& logical, qreal ratio) {
    return QRect(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                 QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
}

} // namespace

class MatrixNamesTest : public QObject {
    Q_OBJECT
private slots:
    void namesStayInTheirCells_data();
    void namesStayInTheirCells();
};

void MatrixNamesTest::namesStayInTheirCells_data() {
    QTest::addColumn<int>("name");
    for (std::size_t n = 0; n < std::size(Names); ++n) {
        QTest::addRow("row %d", Names[n].Row) << int(n);
    }
}

void MatrixNamesTest::namesStayInTheirCells() {
    QFETCH(int, name);
    const TName& tested = Names[name];
    QImage plain;
    {
        TProgram program(WithNames(&tested));
        QVERIFY(program.Start());
        plain = Shown(program);
    }
    TProgram program(WithNames());
    QVERIFY(program.Start());
    const QImage named = Shown(program);
    QVERIFY(!plain.isNull() && plain.size() == named.size());
    TStringGrid* grid = program.Form2->StringGrid1;
    const qreal ratio = named.devicePixelRatio();
    // The cell without its lines, in the grid widget's device pixels.
    const QRect cell = Device(grid->CellRect(0, tested.Row), ratio);

    // Every pixel that the name changed lies inside its cell.
    int changed = 0;
    for (int y = 0; y < named.height(); ++y) {
        for (int x = 0; x < named.width(); ++x) {
            if (named.pixel(x, y) != plain.pixel(x, y)) {
                ++changed;
                QVERIFY2(cell.contains(x, y),
                         qPrintable(QStringLiteral("ink at %1,%2 outside the cell %3,%4 %5x%6")
                                        .arg(x)
                                        .arg(y)
                                        .arg(cell.x())
                                        .arg(cell.y())
                                        .arg(cell.width())
                                        .arg(cell.height())));
            }
        }
    }
    QVERIFY(changed > 0);

    // None of it cut off: the same name in a grid of the same font and colours whose row
    // is four times as high shows as much ink.
    TStringGrid roomy(nullptr);
    roomy.SetSize(2, 2);
    roomy.SetDefaultSizes(10, 4 * grid->RowHeight(tested.Row));
    roomy.SetColWidth(0, 4 * grid->ColWidth(0));
    roomy.SetColor(Qt::white);
    roomy.setFont(grid->font());
    roomy.SetTextTop(grid->TextTop());
    roomy.SetFixedColor(QColor(192, 192, 192));
    roomy.resize(4 * grid->ColWidth(0) + 20, 10 * grid->RowHeight(tested.Row));
    const QImage empty = roomy.grab().toImage().convertToFormat(QImage::Format_RGB32);
    roomy.SetCell(0, 1, grid->Cell(0, tested.Row));
    const QImage alone = roomy.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int inkAlone = 0;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            inkAlone += alone.pixel(x, y) != empty.pixel(x, y);
        }
    }
    QCOMPARE(changed, inkAlone);
}

QTEST_MAIN(MatrixNamesTest)
#include "matrixnames_test.moc"
