// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and strange data files loaded through the program: each gives a clear error
// box or the league shown, never a crash or a hang, and closing the program never
// destroys what the file held: a file it could not read is still there byte for byte.
#include "Driving.h"
#include "Unprivileged.h"
#include "WorkFolder.h"
#include "programfixture.h"

#include "application.h"
#include "edit.h"
#include "qordeclar.h"
#include "qorunit1.h"
#include "screentext.h"
#include "stringgrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qordeclar;

namespace {

const QString DataFile = QString::fromLatin1(DataFileName);
const QString Backups = QStringLiteral("qordata-backups");

// What is on disk once the program has been closed.
enum class After {
    Same,        // the data file byte for byte as it was made
    Cut,         // its first 5,792 bytes
    Folder,      // the folder named like the data file, still there and empty
    LinkToSaved, // the link unchanged, its target holding the loaded league
    LinkToNew,   // the link unchanged, a new league created where it pointed
    Created,     // a new league in a data file that was not there
    Pipe,        // the named pipe, still a named pipe
    LinkLoop,    // the link that points at itself, unchanged
};

struct BadFile {
    const char* Name;
    // Makes the data file in the working folder; returns the bytes it holds at start.
    std::function<QByteArray()> Make;
    QString Error; // the error box at start; empty when the league loads
    bool Holds;    // a league afterwards: the one loaded, or a new one not yet saved
    After Outcome;
    // Where the first close fails: its error box, and what takes the fault away before
    // the program is closed again.
    QString CloseError{};
    std::function<void()> Mend{};
    QString NewFile = QStringLiteral("new.dat"); // where a dangling link points
};

QByteArray Make(const QByteArray& bytes, mode_t mode = 0644) {
    WriteFileBytes(DataFile, bytes);
    ::chmod(DataFileName, mode);
    return bytes;
}

QByteArray Sample() {
    return ImageBytes(FivePlayersWithStrayBytes());
}

QByteArray WithName(QByteArray image, int player, std::uint8_t length,
                    const QByteArray& characters) {
    const int slot = (player - 1) * TLeagueRecord::NameSlotSize;
    image[slot] = static_cast<char>(length);
    image.replace(slot + 1, characters.size(), characters);
    return image;
}

QByteArray WithCode(QByteArray image, int p, int o, int g, ResultCode code) {
    const int at = TLeagueRecord::ResultOffset(p, o, g);
    for (int k = 0; k < 4; ++k) {
        image[at + k] = static_cast<char>(static_cast<std::uint32_t>(code) >> (8 * k));
    }
    return image;
}

// Bytes 1 to 31, 127, and every byte from 128 on, 25 to a name over players 1 to 6.
QByteArray StrangeNames() {
    QByteArray bytes;
    for (int b = 1; b < 32; ++b) {
        bytes.append(static_cast<char>(b));
    }
    for (int b = 127; b < 256; ++b) {
        bytes.append(static_cast<char>(b));
    }
    QByteArray image = Sample();
    for (int p = 1; p <= 7 && !bytes.isEmpty(); ++p) {
        const QByteArray name = bytes.left(MaxNameLength);
        bytes.remove(0, name.size());
        const int slot = (p - 1) * TLeagueRecord::NameSlotSize;
        image[slot] = static_cast<char>(name.size());
        image.replace(slot + 1, name.size(), name);
    }
    return image;
}

const QString Short = QStringLiteral("Read beyond end of file.");
const QString Denied = QStringLiteral("File access denied.");

const std::vector<BadFile>& Cases() {
    const auto writable = [] { ::chmod(".", 0755); };
    static const std::vector<BadFile> cases = {
        {"empty", [] { return Make(QByteArray("")); }, Short, false, After::Same},
        {"one byte", [] { return Make(QByteArray("\x03", 1)); }, Short, false, After::Same},
        {"5,791 bytes", [] { return Make(Sample().left(RecordSize - 1)); }, Short, false,
         After::Same},
        {"5,793 bytes",
         [] { return Make(Sample() + QByteArray(1, '\xee')); },
         {},
         true,
         After::Cut},
        {"1 MiB",
         [] { return Make(Sample() + QByteArray(1024 * 1024 - RecordSize, '\x5a')); },
         {},
         true,
         After::Cut},
        {"name length 26",
         [] { return Make(WithName(Sample(), 1, 26, QByteArray(25, 'Q'))); },
         {},
         true,
         After::Same},
        {"name length 255",
         [] { return Make(WithName(Sample(), 3, 255, QByteArray(25, 'w'))); },
         {},
         true,
         After::Same},
        {"control characters and bytes 0x80 to 0xFF in names",
         [] { return Make(StrangeNames()); },
         {},
         true,
         After::Same},
        {"codes -2147483648, 2, 7 and 2147483647",
         [] {
             QByteArray image = WithCode(Sample(), 2, 1, 1, INT32_MIN);
             image = WithCode(image, 3, 1, 2, 2);
             image = WithCode(image, 4, 1, 3, 7);
             return Make(WithCode(image, 6, 1, 4, INT32_MAX));
         },
         {},
         true,
         After::Same},
        {"mismatched pairs",
         [] {
             // Both claim the same game as a win, and a draw faces a loss.
             QByteArray image = WithCode(Sample(), 2, 1, 1, Won);
             image = WithCode(image, 1, 2, 4, Won);
             image = WithCode(image, 7, 1, 2, Drawn);
             return Make(WithCode(image, 1, 7, 5, Lost));
         },
         {},
         true,
         After::Same},
        {"a folder named qordata.dat",
         [] {
             QDir().mkdir(DataFile);
             return QByteArray();
         },
         Denied, false, After::Folder},
        {"a symbolic link to a file",
         [] {
             WriteFileBytes(QStringLiteral("league.dat"), Sample());
             QFile::link(QStringLiteral("league.dat"), DataFile);
             return Sample();
         },
         {},
         true,
         After::LinkToSaved},
        {"a dangling symbolic link",
         [] {
             QFile::link(QStringLiteral("new.dat"), DataFile);
             return QByteArray();
         },
         {},
         true,
         After::LinkToNew},
        // A new league that cannot be saved yet: it is kept, and closing waits until the
        // save succeeds.
        {"a dangling symbolic link into a missing folder",
         [] {
             QFile::link(QStringLiteral("missing/new.dat"), DataFile);
             return QByteArray();
         },
         QStringLiteral("Invalid filename."), true, After::LinkToNew,
         QStringLiteral("Invalid filename."), [] { QDir().mkdir(QStringLiteral("missing")); },
         QStringLiteral("missing/new.dat")},
        {"no file in a folder that cannot be written",
         [] {
             ::chmod(".", 0555);
             return QByteArray();
         },
         Denied, true, After::Created, Denied, writable},
        {"a read-only file", [] { return Make(Sample(), 0444); }, Denied, false, After::Same},
        // Not a regular file: never opened, so no wait for a writer.
        {"a named pipe",
         [] {
             ::mkfifo(DataFileName, 0644);
             return QByteArray();
         },
         Denied, false, After::Pipe},
        {"a symbolic link to itself",
         [] {
             QFile::link(DataFile, DataFile);
             return QByteArray();
         },
         QStringLiteral("I/O error 1117."), false, After::LinkLoop},
        // The file itself may be written: closing, with nothing changed, succeeds.
        {"a file in a folder that cannot be written",
         [] {
             const QByteArray bytes = Make(Sample());
             ::chmod(".", 0555);
             return bytes;
         },
         {},
         true,
         After::Same},
    };
    return cases;
}

bool IsLink(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Whether the grid and the name field take what is typed: a result, then a name.
bool TakesInput(TProgram& program) {
    TForm1* form = program.Form1;
    const TLeagueRecord before = program.League.LeagueRecord;
    const QString cell = form->StringGrid1->Cell(1, 2);
    TypeIntoCell(form->StringGrid1, 1, 2, QStringLiteral("1"));
    TypeName(form, QStringLiteral("Zoe"));
    const bool typed = form->StringGrid1->Cell(1, 2) == QStringLiteral("1") &&
                       form->Edit1->Text() == QStringLiteral("Zoe");
    const bool stored = !(program.League.LeagueRecord == before);
    return typed && stored && cell != QStringLiteral("1");
}

} // namespace

class BadFilesTest : public QObject {
    Q_OBJECT

private slots:
    void damagedFile_data();
    void damagedFile();
    void showsWhatTheFileHolds();
};

void BadFilesTest::damagedFile_data() {
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < Cases().size(); ++i) {
        QTest::newRow(Cases()[i].Name) << static_cast<int>(i);
    }
}

void BadFilesTest::damagedFile() {
    QFETCH(int, index);
    const BadFile& c = Cases()[static_cast<std::size_t>(index)];
    WorkFolder folder;
    QVERIFY(folder.Valid());
    const QByteArray made = c.Make();
    const QStringList entriesBefore = FolderEntries(folder.Path());

    auto program = std::make_unique<TProgram>(TInFolder{folder.Path()});
    // "Nee" to ending without saving after a failed close: the user stays to mend it.
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("Nee")));
    QVERIFY(program->Start());
    const bool loads = c.Error.isEmpty();
    if (loads) {
        QVERIFY(boxes.Seen.isEmpty());
    } else {
        QTRY_COMPARE(boxes.Seen.size(), qsizetype(1));
        QCOMPARE(boxes.Errors().size(), qsizetype(1));
        QCOMPARE(boxes.Errors().front().Text, c.Error);
    }
    QCOMPARE(program->League.Storage.HoldsLeague, c.Holds);
    TForm1* form = program->Form1;
    QCOMPARE(form->Edit2->Text(), QStringLiteral("1"));

    if (c.Holds) {
        // Showing every player stores each name as it was read, which changes nothing.
        const TLeagueRecord loaded = program->League.LeagueRecord;
        for (int p = 2; p <= MaxPlayers; ++p) {
            program->SpinTo(p);
            QCOMPARE(program->League.SelectedPlayer, p);
        }
        QVERIFY(program->League.LeagueRecord == loaded);
        QVERIFY(!program->League.HasUnsavedChanges());
    } else {
        // Nothing can be typed that no save would keep.
        QVERIFY(!TakesInput(*program));
    }

    boxes.Seen.clear();
    form->close();
    if (!c.CloseError.isEmpty()) {
        QTRY_COMPARE(boxes.Errors().size(), qsizetype(1));
        QCOMPARE(boxes.Errors().front().Text, c.CloseError);
        QTRY_COMPARE(boxes.Seen.size(), qsizetype(2));
        QCOMPARE(boxes.Seen.back().Text, QStringLiteral("Afsluiten zonder opslaan?"));
        QVERIFY(form->isVisible());
        QVERIFY(!program->Application->Terminated());
        QCOMPARE(ReadFileBytes(DataFile), made);
        c.Mend();
        boxes.Seen.clear();
        form->close();
    }
    QVERIFY(boxes.Seen.isEmpty());
    QVERIFY(program->Application->Terminated());
    program.reset();

    switch (c.Outcome) {
    case After::Same:
        QCOMPARE(ReadFileBytes(DataFile), made);
        break;
    case After::Cut: {
        QCOMPARE(ReadFileBytes(DataFile), made.left(RecordSize));
        // What the cut took away is in the backup of the file as it was.
        const QStringList kept = FolderEntries(Backups);
        QCOMPARE(kept.size(), qsizetype(1));
        QCOMPARE(ReadFileBytes(Backups + u'/' + kept.front()), made);
        break;
    }
    case After::Folder:
        QVERIFY(QFileInfo(DataFile).isDir());
        QVERIFY(FolderEntries(DataFile).isEmpty());
        break;
    case After::LinkToSaved:
        QVERIFY(IsLink(DataFile));
        QCOMPARE(QFile::symLinkTarget(DataFile), folder.Path() + QStringLiteral("/league.dat"));
        QCOMPARE(ReadFileBytes(QStringLiteral("league.dat")), made);
        break;
    case After::LinkToNew:
        QVERIFY(IsLink(DataFile));
        QCOMPARE(ReadFileBytes(c.NewFile), FirstStartImageBytes());
        break;
    case After::Pipe: {
        struct stat status {};
        QVERIFY(::lstat(DataFileName, &status) == 0 && S_ISFIFO(status.st_mode));
        break;
    }
    case After::LinkLoop:
        QVERIFY(IsLink(DataFile));
        QCOMPARE(QFile::encodeName(QFile::symLinkTarget(DataFile)),
                 QFile::encodeName(folder.Path() + u'/' + DataFile));
        break;
    case After::Created:
        QVERIFY(!IsLink(DataFile));
        QCOMPARE(ReadFileBytes(DataFile), FirstStartImageBytes());
        break;
    }
    // Nothing half-made stays behind: the folder holds what it held, plus a new league
    // where there was none, or the backup of a file the save cut.
    QStringList expected = entriesBefore;
    const QString created = c.Outcome == After::LinkToNew ? c.NewFile.section(u'/', 0, 0)
                            : c.Outcome == After::Created ? DataFile
                            : c.Outcome == After::Cut     ? Backups
                                                          : QString();
    if (!created.isEmpty() && !expected.contains(created)) {
        expected << created;
        expected.sort();
    }
    QCOMPARE(FolderEntries(folder.Path()), expected);
}

void BadFilesTest::showsWhatTheFileHolds() {
    // Long names, strange bytes and odd codes are shown as they are stored.
    WorkFolder folder;
    QVERIFY(folder.Valid());
    QByteArray image = StrangeNames();
    image = WithName(image, 8, 255, QByteArray("A name that goes on and on"));
    image = WithCode(image, 2, 1, 1, INT32_MIN);
    image = WithCode(image, 3, 1, 2, 2);
    image = WithCode(image, 4, 1, 3, 7);
    image = WithCode(image, 6, 1, 4, INT32_MAX);
    Make(image);
    TProgram program(TInFolder{folder.Path()});
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("Ja")));
    QVERIFY(program.Start());
    QVERIFY(boxes.Seen.isEmpty());
    TStringGrid* grid = program.Form1->StringGrid1;
    QCOMPARE(grid->Cell(1, 2), QStringLiteral("-2147483648"));
    QCOMPARE(grid->Cell(2, 3), QStringLiteral("2"));
    QCOMPARE(grid->Cell(3, 4), QStringLiteral("7"));
    QCOMPARE(grid->Cell(4, 6), QStringLiteral("2147483647"));
    QCOMPARE(grid->Cell(0, 8), QStringLiteral("A name that goes on and o"));
    for (int p = 1; p <= MaxPlayers; ++p) {
        const std::string bytes = program.League.LeagueRecord.Name(p);
        QCOMPARE(FromScreen(grid->Cell(0, p)), bytes);
    }
}

int main(int argc, char** argv) {
    return RunUnprivilegedWhenRoot([&] {
        QApplication qt(argc, argv);
        BadFilesTest test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "badfiles_test.moc"
