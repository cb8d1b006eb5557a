// SPDX-License-Identifier: GPL-3.0-or-later
// Design fonts: a design family is handed to Qt as the one installed family that Qt
// itself would have chosen from the design family and its stand-ins.
#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

class FontsTest : public QObject {
    Q_OBJECT
private slots:
    void sameFaceAsQtChooses_data();
    void sameFaceAsQtChooses();
};

void FontsTest::sameFaceAsQtChooses_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("standIns");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");

    const QStringList sans{"Liberation Sans", "Arial", "DejaVu Sans"};
    const QStringList mono{"Liberation Mono", "Courier New", "DejaVu Sans Mono"};
    const QStringList narrow{"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans Condensed"};
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << sans << 11 << false;
    QTest::newRow("MS Sans Serif bold") << "MS Sans Serif" << sans << 11 << true;
    QTest::newRow("MS Sans Serif 13") << "MS Sans Serif" << sans << 13 << false;
    QTest::newRow("Courier bold") << "Courier" << mono << 13 << true;
    QTest::newRow("Small Fonts") << "Small Fonts" << narrow << 9 << false;
    QTest::newRow("an installed family") << "DejaVu Serif" << QStringList() << 12 << false;
    QTest::newRow("a family nowhere") << "Nowhere Sans" << QStringList() << 12 << false;
}

void FontsTest::sameFaceAsQtChooses() {
    QFETCH(QString, family);
    QFETCH(QStringList, standIns);
    QFETCH(int, pixels);
    QFETCH(bool, bold);

    const QFont font = DesignFont(family, pixels, bold);
    QCOMPARE(font.pixelSize(), pixels);
    QCOMPARE(font.bold(), bold);

    // What Qt makes of the whole list, as the font was asked for before.
    QFont whole;
    whole.setFamilies(QStringList{family} + standIns);
    whole.setPixelSize(pixels);
    whole.setBold(bold);
    whole.setStyleStrategy(QFont::PreferAntialias);
    const QFontInfo chosen(whole);
    const QFontInfo given(font);
    QCOMPARE(given.family(), chosen.family());
    QCOMPARE(given.styleName(), chosen.styleName());
    QCOMPARE(given.pixelSize(), chosen.pixelSize());
    QCOMPARE(given.bold(), chosen.bold());

    // An installed family goes to Qt alone, so that Qt asks fontconfig for no nearest
    // families of a missing one; where none is installed, the whole list goes.
    const QStringList installed = QFontDatabase::families();
    QStringList present;
    for (const QString& candidate : QStringList{family} + standIns) {
        for (const QString& name : installed) {
            // A family of several foundries is listed once for each, as "Name [Foundry]".
            if (name.compare(candidate, Qt::CaseInsensitive) == 0 ||
                name.startsWith(candidate + QStringLiteral(" ["), Qt::CaseInsensitive)) {
                present << candidate;
                break;
            }
        }
    }
    if (present.isEmpty()) {
        QCOMPARE(font.families(), QStringList{family} + standIns);
    } else {
        QCOMPARE(font.families(), QStringList{present.first()});
    }
}

QTEST_MAIN(FontsTest)
#include "fonts_test.moc"
