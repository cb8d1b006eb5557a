// SPDX-License-Identifier: GPL-3.0-or-later
// The window "Eerdere versies": opened by Ctrl+H wherever the focus is in the main window
// and by a start with the history in front; its list, newest first, with the time of each
// save, seasons and the user's own folder marked, and what differs from the league now;
// the chosen version's ranking; "Terugzetten" asked and answered both ways, through the
// real save, the main window then showing the league put back; a version that is no
// league cannot be put back; "Sluiten".
#include "WorkFolder.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "qorunit1.h"
#include "qorunit4.h"
#include "stringgrid.h"

#include "backups.h"
#include "qordeclar.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qordeclar;

namespace {

// The history window, once it has been made.
TForm4* HistoryWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<TForm4*>(widget)) {
            return form;
        }
    }
    return nullptr;
}

QByteArray League(const std::vector<std::string>& names, const std::vector<TGame>& games) {
    return ImageBytes(LeagueOf(names, games));
}

// Now: Anna, Bram and Chantal with three games.
QByteArray Now() {
    return League({"Anna", "Bram", "Chantal"}, {{1, 2, 1, Won}, {2, 3, 1, Won}, {3, 1, 1, Drawn}});
}
// An evening ago: one game, and Bram still "Bram J".
QByteArray EveningAgo() {
    return League({"Anna", "Bram J", "Chantal"}, {{2, 1, 1, Won}});
}
// Last season's end: Chantal won everything against the other two.
QByteArray LastSeason() {
    return League({"Anna", "Bram", "Chantal"},
                  {{3, 1, 1, Won}, {3, 1, 2, Won}, {3, 2, 1, Won}, {1, 2, 1, Drawn}});
}

constexpr qint64 EveningTime = 1'797'000'000; // 12-12-2026, in the evening
constexpr qint64 SeasonTime = 1'780'000'000;
constexpr qint64 OwnFolderTime = 1'790'000'000;

bool Keep(const QString& path, const QByteArray& bytes, qint64 when) {
    QDir().mkpath(QFileInfo(path).path());
    const timespec times[2] = {{when, 0}, {when, 0}};
    return WriteFileBytes(path, bytes) &&
           ::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, 0) == 0;
}

QStringList Row(QTreeWidget* list, int row) {
    QStringList texts;
    QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; item && c < list->columnCount(); ++c) {
        texts << item->text(c);
    }
    return texts;
}

QString When(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
}

void ClickRow(QTreeWidget* list, int row) {
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ctrlHOpensItWhereverTheFocusIs_data();
    void ctrlHOpensItWhereverTheFocusIs();
    void listsEveryVersionNewestFirstWithWhatDiffers();
    void choosingALineShowsItsRanking();
    void restoreAsksAndNeeChangesNothing();
    void restorePutsTheVersionBackAndKeepsTheTyping();
    void aVersionThatIsNoLeagueCannotBeRestored();
    void whatDiffersFollowsTheMainWindow();
    void sluitenClosesAndTheMainWindowComesBack();
    void aStartWithTheHistoryShowsItInFront();

private:
    // A program on Now() with three kept versions: an evening ago beside the league, last
    // season beside it, and one in the user's own state folder.
    void Prepare(TProgram& program);
    TForm4* Open(TProgram& program);

    std::optional<QTemporaryDir> State;
};

void HistoryTest::init() {
    State.emplace();
    qputenv("XDG_STATE_HOME", State->path().toLocal8Bit());
}

void HistoryTest::cleanup() {
    qunsetenv("XDG_STATE_HOME");
    State.reset();
}

void HistoryTest::Prepare(TProgram& program) {
    const QString beside = program.Folder() + QStringLiteral("/qordata-backups/");
    QVERIFY(Keep(beside + "qordata-00000002-20261212-203000.dat", EveningAgo(), EveningTime));
    QVERIFY(Keep(beside + "seizoen-tot-20260528.dat", LastSeason(), SeasonTime));
    QVERIFY(Keep(State->path() + "/velkor/backups" + QDir::current().canonicalPath() +
                     "/qordata-00000001-20261123-200000.dat",
                 Now(), OwnFolderTime));
    QVERIFY(Keep(beside + "qordata-00000001-20261201-200000.dat", QByteArray(10, 'x'),
                 OwnFolderTime - 100));
}

TForm4* HistoryTest::Open(TProgram& program) {
    TProgram::Key(Qt::Key_H, Qt::ControlModifier);
    TForm4* form = HistoryWindow();
    if (form == nullptr || !TProgram::WaitActive(form) || !program.Form1->isVisible()) {
        return nullptr;
    }
    return form;
}

void HistoryTest::ctrlHOpensItWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("grid") << "grid";
    QTest::newRow("cell editor") << "cell editor";
    QTest::newRow("name field") << "name field";
    QTest::newRow("number field") << "number field";
    QTest::newRow("button") << "button";
}

void HistoryTest::ctrlHOpensItWhereverTheFocusIs() {
    QFETCH(QString, where);
    TProgram program(Now());
    QVERIFY(program.Start());
    TForm1* form1 = program.Form1;
    if (where == "cell editor") {
        TProgram::ClickCell(form1->StringGrid1, 4, 2);
        TProgram::Key(Qt::Key_F2);
    } else if (where == "name field") {
        TProgram::Click(form1->Edit1);
        TProgram::Key(Qt::Key_End);
    } else if (where == "number field") {
        TProgram::Click(form1->Edit2);
    } else if (where == "button") {
        form1->BitBtn6->setFocus();
    }
    const QByteArray before = program.FileBytes();
    TForm4* form = Open(program);
    QVERIFY(form);
    QCOMPARE(form->Caption(), QStringLiteral("Eerdere versies"));
    // The key went to the window alone: no letter typed, nothing deleted, nothing saved.
    QCOMPARE(form1->Edit1->Text(), QStringLiteral("Anna"));
    QCOMPARE(form1->Edit2->Text(), QStringLiteral("1"));
    QCOMPARE(form1->StringGrid1->Cell(4, 2), QStringLiteral("0"));
    QCOMPARE(program.League.LeagueRecord.Result(2, 1, 4), Lost);
    QCOMPARE(program.FileBytes(), before);
}

void HistoryTest::listsEveryVersionNewestFirstWithWhatDiffers() {
    TProgram program(Now());
    Prepare(program);
    QVERIFY(program.Start());
    TForm4* form = Open(program);
    QVERIFY(form);
    QTreeWidget* list = form->ListView1;
    QCOMPARE(list->topLevelItemCount(), 4);
    QCOMPARE(Row(list, 0), (QStringList{When(EveningTime), "reservekopie",
                                        "3 uitslagen minder, 1 uitslag meer, naam van speler "
                                        "2 anders"}));
    QCOMPARE(Row(list, 1),
             (QStringList{When(OwnFolderTime), "reservekopie in eigen map", "gelijk aan nu"}));
    QCOMPARE(Row(list, 2), (QStringList{When(OwnFolderTime - 100), "reservekopie",
                                        "onleesbaar: Read beyond end of file"}));
    QCOMPARE(Row(list, 3), (QStringList{When(SeasonTime), "seizoen",
                                        "1 uitslag minder, 2 uitslagen meer, 2 uitslagen anders"}));
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
}

void HistoryTest::choosingALineShowsItsRanking() {
    TProgram program(Now());
    Prepare(program);
    QVERIFY(program.Start());
    TForm4* form = Open(program);
    QVERIFY(form);
    QTreeWidget* ranking = form->ListView2;
    // The newest is chosen: one game, Bram J won it.
    QCOMPARE(ranking->topLevelItemCount(), 2);
    QCOMPARE(Row(ranking, 0), (QStringList{"1", "Bram J", "3", "3000"}));
    QCOMPARE(Row(ranking, 1), (QStringList{"2", "Anna", "0", "0"}));
    // The season by the mouse.
    ClickRow(form->ListView1, 3);
    QCOMPARE(Row(ranking, 0), (QStringList{"1", "Chantal", "9", "3000"}));
    QCOMPARE(Row(ranking, 1), (QStringList{"2", "Bram", "1", "500"}));
    QCOMPARE(Row(ranking, 2), (QStringList{"3", "Anna", "1", "333"}));
    // Up by the keyboard, onto the file that is no league: no ranking.
    TProgram::Key(Qt::Key_Up);
    QCOMPARE(form->ListView1->currentItem(), form->ListView1->topLevelItem(2));
    QCOMPARE(ranking->topLevelItemCount(), 0);
}

void HistoryTest::restoreAsksAndNeeChangesNothing() {
    TProgram program(Now());
    Prepare(program);
    QVERIFY(program.Start());
    TForm4* form = Open(program);
    QVERIFY(form);
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("Nee")));
    TProgram::Click(form->BitBtn1);
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("Deze versie terugzetten? De huidige competitie "
                                                "blijft als reservekopie bewaard."));
    QCOMPARE(boxes.Seen[0].Buttons, (QStringList{"Ja", "Nee"}));
    QCOMPARE(boxes.Seen[0].DefaultButton, QStringLiteral("Nee"));
    QCOMPARE(program.FileBytes(), Now());
    QCOMPARE(form->ListView1->topLevelItemCount(), 4);
}

void HistoryTest::restorePutsTheVersionBackAndKeepsTheTyping() {
    TProgram program(Now());
    Prepare(program);
    QVERIFY(program.Start());
    // Typed and not saved: Anna becomes Annie.
    TProgram::Click(program.Form1->Edit1);
    TProgram::Key(Qt::Key_End);
    TProgram::Key(Qt::Key_Backspace);
    TProgram::Type(QStringLiteral("ie"));
    QCOMPARE(program.League.LeagueRecord.Name(1), std::string("Annie"));
    program.SpinTo(3);
    TForm4* form = Open(program);
    QVERIFY(form);
    // Against the league in memory, typing included.
    QVERIFY(Row(form->ListView1, 1).at(2).contains("naam van speler 1 anders"));
    ClickRow(form->ListView1, 3); // last season
    const int activations = program.Activations;
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("Ja")));
    TProgram::Click(form->BitBtn1);
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(program.FileBytes(), LastSeason());
    // The main window shows it as after an activation: player 1, the file's league.
    QCOMPARE(program.League.SelectedPlayer, 1);
    QCOMPARE(program.Form1->Edit2->Text(), QStringLiteral("1"));
    QCOMPARE(program.Form1->Edit1->Text(), QStringLiteral("Anna"));
    QCOMPARE(program.Form1->StringGrid1->Cell(1, 3), QStringLiteral("3"));
    QCOMPARE(program.Activations, activations);
    QVERIFY(form->isVisible());
    // Both the typed league and the league it replaced are among the versions now; the
    // restored one is still chosen and equals now.
    QTreeWidget* list = form->ListView1;
    QCOMPARE(list->topLevelItemCount(), 6);
    QCOMPARE(Row(list, list->indexOfTopLevelItem(list->currentItem())),
             (QStringList{When(SeasonTime), "seizoen", "gelijk aan nu"}));
    QSet<QByteArray> kept;
    for (const auto& version : versions::ListVersions()) {
        if (version.Readable) {
            kept << ImageBytes(version.LeagueRecord);
        }
    }
    QVERIFY(kept.contains(Now()));
    TLeagueRecord typed =
        LeagueOf({"Annie", "Bram", "Chantal"}, {{1, 2, 1, Won}, {2, 3, 1, Won}, {3, 1, 1, Drawn}});
    QVERIFY(kept.contains(ImageBytes(typed)));
}

void HistoryTest::aVersionThatIsNoLeagueCannotBeRestored() {
    TProgram program(Now());
    Prepare(program);
    QVERIFY(program.Start());
    TForm4* form = Open(program);
    QVERIFY(form);
    QVERIFY(form->BitBtn1->isEnabled());
    ClickRow(form->ListView1, 2);
    QVERIFY(!form->BitBtn1->isEnabled());
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("Ja")));
    TProgram::Click(form->BitBtn1);
    QCOMPARE(boxes.Seen.size(), 0);
    QCOMPARE(program.FileBytes(), Now());
}

void HistoryTest::whatDiffersFollowsTheMainWindow() {
    TProgram program(Now());
    Prepare(program);
    QVERIFY(program.Start());
    TForm4* form = Open(program);
    QVERIFY(form);
    QCOMPARE(Row(form->ListView1, 1).at(2), QStringLiteral("gelijk aan nu"));
    // Back to the main window, a name typed there, and back to the versions.
    program.Form1->activateWindow();
    QVERIFY(TProgram::WaitActive(program.Form1));
    TProgram::Click(program.Form1->Edit1);
    TProgram::Key(Qt::Key_End);
    TProgram::Type(QStringLiteral("x"));
    form->activateWindow();
    QVERIFY(TProgram::WaitActive(form));
    QCOMPARE(Row(form->ListView1, 1).at(2), QStringLiteral("naam van speler 1 anders"));
    QCOMPARE(form->ListView1->topLevelItem(1)->toolTip(2),
             QStringLiteral("naam van speler 1 anders"));
}

void HistoryTest::sluitenClosesAndTheMainWindowComesBack() {
    TProgram program(Now());
    QVERIFY(program.Start());
    TForm4* form = Open(program);
    QVERIFY(form);
    QCOMPARE(form->ListView1->topLevelItemCount(), 0);
    QVERIFY(!form->BitBtn1->isEnabled());
    const int activations = program.Activations;
    TProgram::Click(form->BitBtn2);
    QVERIFY(!form->isVisible());
    QVERIFY(TProgram::WaitActive(program.Form1));
    QCOMPARE(program.Activations, activations + 1);
    // Made once: the key shows the same window again.
    QCOMPARE(Open(program), form);
}

void HistoryTest::aStartWithTheHistoryShowsItInFront() {
    WorkFolder folder;
    QVERIFY(folder.Valid());
    QVERIFY(WriteFileBytes(DataFileName, Now()));
    TLeague league;
    {
        const TStartup started = StartProgram(league, EFirstWindow::History);
        started.Application->ShowMainForm();
        QTRY_VERIFY(HistoryWindow() != nullptr);
        QVERIFY(TProgram::WaitActive(HistoryWindow()));
        QVERIFY(started.Form1->isVisible());
        QCOMPARE(league.SelectedPlayer, 1);
        QCOMPARE(started.Form1->Edit1->Text(), QStringLiteral("Anna"));
    }
}

QTEST_MAIN(HistoryTest)
#include "history_test.moc"
