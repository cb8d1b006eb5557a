// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the program and clearing the season: the close box saves once and ends even
// with a report window open, "Bewaar + stop" saves once without the close event, a save
// that fails at closing keeps the window open, and "Wis alle uitslagen" asks first.
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "stringgrid.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdlib>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qordeclar;

namespace {

class TCloseEvents : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            ++Count;
        }
        return false;
    }
};

TLeagueRecord LeagueWithResults() {
    return NothingPlayedThen([](TLeagueRecord& record) {
        record.SetName(1, "Anna");
        record.SetName(2, "Bram");
        record.SetResult(2, 1, 1, Won);
        record.SetResult(1, 2, 4, Lost);
        record.SetResult(5, 9, 6, Drawn);
        record.SetResult(9, 5, 3, Drawn);
    });
}

void TypeName(TProgram& program, const QString& name) {
    TProgram::Click(program.Form1->Edit1);
    program.Form1->Edit1->selectAll();
    TProgram::Type(name);
}

// Ends the program by the main window's close box, or by "Bewaar + stop".
void End(TProgram& program, bool byCloseBox) {
    if (byCloseBox) {
        program.Form1->windowHandle()->close();
    } else {
        TProgram::Click(program.Form1->BitBtn4);
    }
}

std::string NameOnDisk(const TProgram& program, int player) {
    const QByteArray file = program.FileBytes();
    if (file.size() != RecordSize) {
        return {};
    }
    return RecordOf(file).Name(player);
}

// Answers a question box as a data row names the answer: "Escape" and "Enter" are keys
// pressed on the box, anything else the caption of the button to click.
TBoxAnswerer::TAnswer AnswerAs(const QString& answer) {
    return [answer](QMessageBox& box) {
        if (answer == "Escape") {
            QTest::keyClick(&box, Qt::Key_Escape);
        } else if (answer == "Enter") {
            QTest::keyClick(&box, Qt::Key_Return);
        } else {
            TBoxAnswerer::Press(answer)(box);
        }
    };
}

// `box` is the program's question `text`, titled as the program, with "Ja" and "Nee"
// and "Nee" taken by Enter and by Escape alike. False once a check has failed.
bool AsksYesOrNo(TProgram& program, const TBoxSeen& box, const QString& text) {
    [&] {
        QCOMPARE(box.Title, program.Application->Title());
        QCOMPARE(box.Icon, QMessageBox::Question);
        QCOMPARE(box.Text, text);
        QCOMPARE(box.Buttons, QStringList({"Ja", "Nee"}));
        QCOMPARE(box.DefaultButton, QStringLiteral("Nee"));
        QCOMPARE(box.EscapeButton, QStringLiteral("Nee"));
    }();
    return !QTest::currentTestFailed();
}

bool AllNotPlayed(const TLeagueRecord& record) {
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                if (record.Result(p, o, g) != NotPlayed) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

class ClosingTest : public QObject {
    Q_OBJECT
private slots:
    void endingSavesOnce_data();
    void endingSavesOnce();
    void closeBoxEndsWithReportWindowOpen();
    void failedSaveAtClosingKeepsWindowOpen();
    void failedSaveAtEndingAsks_data();
    void failedSaveAtEndingAsks();
    void clearAllAsksFirst_data();
    void clearAllAsksFirst();
};

void ClosingTest::endingSavesOnce_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::addColumn<int>("closeEvents");
    QTest::newRow("close box") << true << 1;
    // "Bewaar + stop" ends the program without closing the window.
    QTest::newRow("Bewaar + stop") << false << 0;
}

void ClosingTest::endingSavesOnce() {
    QFETCH(bool, byCloseBox);
    QFETCH(int, closeEvents);
    TProgram program(LeagueWithResults());
    QVERIFY(program.Start());
    TypeName(program, "Annelies");
    TCloseEvents closes;
    program.Form1->installEventFilter(&closes);
    TSaveCounter saves(program.Folder());
    End(program, byCloseBox);
    QCOMPARE(closes.Count, closeEvents);
    QCOMPARE(saves.Count(), 1);
    QVERIFY(program.Application->Terminated());
    QVERIFY(!program.League.Storage.DataFile.IsOpen());
    QCOMPARE(NameOnDisk(program, 1), std::string("Annelies"));
    // The loop is told to end; nothing the program does afterwards writes again.
    program.Application.reset();
    QCOMPARE(saves.Count(), 1);
}

void ClosingTest::closeBoxEndsWithReportWindowOpen() {
    TProgram program(LeagueWithResults());
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->BitBtn5);
    QVERIFY(TProgram::WaitActive(program.Form2));
    program.Form1->windowHandle()->close();
    QVERIFY(program.Application->Terminated());
    // Nothing of the program runs any more, not even the activation a hidden window
    // would otherwise hand on.
    QCOMPARE(program.Activations, 1);
}

void ClosingTest::failedSaveAtClosingKeepsWindowOpen() {
    // Permission bits do not bind root: then this test runs again, alone, in a child
    // process that has become the unprivileged user 65534.
    if (geteuid() == 0) {
        QTemporaryDir copyDir;
        QVERIFY(copyDir.isValid());
        QVERIFY(chmod(copyDir.path().toLocal8Bit().constData(), 0755) == 0);
        const QString copy = copyDir.filePath("closing_test");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QVERIFY(chmod(copy.toLocal8Bit().constData(), 0755) == 0);
        const QByteArray program = copy.toLocal8Bit();
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(125);
            }
            execl(program.constData(), program.constData(), "failedSaveAtClosingKeepsWindowOpen",
                  static_cast<char*>(nullptr));
            _exit(126);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        return;
    }

    TProgram program(LeagueWithResults());
    QVERIFY(program.Start());
    TypeName(program, "Annelies");
    const QByteArray folder = program.Folder().toLocal8Bit();
    QVERIFY(chmod(folder.constData(), 0555) == 0);
    // The file itself could be written in place after a backup in the user's state
    // folder: with none to be had, the save fails.
    setenv("XDG_STATE_HOME", "/dev/null/state", 1);
    const QByteArray before = program.FileBytes();
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("Nee")));
    program.Form1->windowHandle()->close();
    chmod(folder.constData(), 0755);
    unsetenv("XDG_STATE_HOME");
    QCOMPARE(boxes.Seen.size(), 2);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("File access denied."));
    QCOMPARE(boxes.Seen[0].Title, program.Application->Title());
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(boxes.Seen[0].Buttons, QStringList({"OK"}));
    // Then whether to end without saving, which "Nee" declines.
    QCOMPARE(boxes.Seen[1].Text, QStringLiteral("Afsluiten zonder opslaan?"));
    QVERIFY(!program.Application->Terminated());
    QVERIFY(program.Form1->isVisible());
    QCOMPARE(program.Form1->Edit1->Text(), QStringLiteral("Annelies"));
    QCOMPARE(program.League.LeagueRecord.Name(1), std::string("Annelies"));
    QCOMPARE(program.FileBytes(), before);
    // The user may close again, and this time it works.
    program.Form1->windowHandle()->close();
    QVERIFY(program.Application->Terminated());
    QCOMPARE(NameOnDisk(program, 1), std::string("Annelies"));
}

void ClosingTest::clearAllAsksFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("Ja") << "Ja" << true;
    QTest::newRow("Nee") << "Nee" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("Enter takes the default") << "Enter" << false;
}

void ClosingTest::clearAllAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(bool, cleared);
    TProgram program(LeagueWithResults());
    QVERIFY(program.Start());
    program.SpinTo(2);
    const QByteArray before = program.FileBytes();
    TBoxAnswerer boxes(AnswerAs(answer));
    TProgram::Click(program.Form1->BitBtn6);
    QCOMPARE(boxes.Seen.size(), 1);
    QVERIFY(AsksYesOrNo(program, boxes.Seen[0], QStringLiteral("Alle uitslagen wissen?")));

    QVERIFY(TProgram::WaitActive(program.Form1));
    QCOMPARE(program.Activations, 1); // closing the box is no activation
    QCOMPARE(program.League.SelectedPlayer, 2);
    const TLeagueRecord& record = program.League.LeagueRecord;
    QCOMPARE(AllNotPlayed(record), cleared);
    QCOMPARE(record.Name(1), std::string("Anna"));
    QCOMPARE(record.Name(2), std::string("Bram"));
    TStringGrid* grid = program.Form1->StringGrid1;
    QCOMPARE(grid->Cell(4, 1), cleared ? QString() : QStringLiteral("0"));
    QCOMPARE(grid->Cell(1, 2), QStringLiteral("X"));
    QCOMPARE(program.Form2->StringGrid2->Cell(TForm2::ColumnOf(9, 6), 5),
             cleared ? QString() : QStringLiteral("1"));
    if (cleared) {
        QCOMPARE(program.FileBytes().left(392), before.left(392));
        QVERIFY(AllNotPlayed(RecordOf(program.FileBytes())));
    } else {
        QCOMPARE(program.FileBytes(), before);
    }
}

void ClosingTest::failedSaveAtEndingAsks_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ends");
    for (const bool byCloseBox : {true, false}) {
        const char* ending = byCloseBox ? "close box" : "Bewaar + stop";
        QTest::addRow("%s, Ja", ending) << byCloseBox << "Ja" << true;
        QTest::addRow("%s, Nee", ending) << byCloseBox << "Nee" << false;
        QTest::addRow("%s, Escape", ending) << byCloseBox << "Escape" << false;
        QTest::addRow("%s, Enter takes the default", ending) << byCloseBox << "Enter" << false;
    }
}

// A save at an ending that cannot succeed must not trap the user: after its error box the
// program asks whether to end without saving.
void ClosingTest::failedSaveAtEndingAsks() {
    QFETCH(bool, byCloseBox);
    QFETCH(QString, answer);
    QFETCH(bool, ends);
    TProgram program(LeagueWithResults());
    QVERIFY(program.Start());
    TypeName(program, "Annelies");
    const QByteArray before = program.FileBytes();
    TBoxAnswerer boxes([answerQuestion = AnswerAs(answer)](QMessageBox& box) {
        if (box.icon() == QMessageBox::Critical) {
            TBoxAnswerer::Press(QStringLiteral("OK"))(box);
        } else {
            answerQuestion(box);
        }
    });
    {
        // A disk that takes no league: the image cannot grow past 4,096 bytes. The
        // program ignores SIGXFSZ, so the write fails rather than ends the process.
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        const rlimit small{4096, previous.rlim_max};
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        End(program, byCloseBox);
        setrlimit(RLIMIT_FSIZE, &previous);
    }
    QCOMPARE(boxes.Seen.size(), 2);
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    QVERIFY(AsksYesOrNo(program, boxes.Seen[1], QStringLiteral("Afsluiten zonder opslaan?")));
    QCOMPARE(program.FileBytes(), before);
    QCOMPARE(program.Application->Terminated(), ends);
    // "Bewaar + stop" ends the program without closing the window.
    QCOMPARE(program.Form1->isVisible(), !ends || !byCloseBox);
    if (ends) {
        // Nothing that follows saves: the run has ended without a save.
        TSaveCounter saves(program.Folder());
        program.Application.reset();
        QCOMPARE(saves.Count(), 0);
        QCOMPARE(program.FileBytes(), before);
        return;
    }
    // Still open with what was typed; once the disk takes the league, ending saves it.
    QCOMPARE(program.League.LeagueRecord.Name(1), std::string("Annelies"));
    boxes.Seen.clear();
    End(program, byCloseBox);
    QVERIFY(boxes.Seen.isEmpty());
    QVERIFY(program.Application->Terminated());
    QCOMPARE(NameOnDisk(program, 1), std::string("Annelies"));
}

QTEST_MAIN(ClosingTest)
#include "closing_test.moc"
