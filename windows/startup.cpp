// SPDX-License-Identifier: GPL-3.0-or-later
// The start-time steps, in their order.
#include "startup.h"

#include "fonts.h"
#include "leaguefolder.h"
#include "leaguelock.h"
#include "pictures.h"
#include "qordeclar.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "qttranslation.h"
#include "singleinstance.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMetaObject>

#include <cstdio>
#include <string>
#include <sys/stat.h>

// The pictures live in a static library, where nothing would pull them in unasked.
// Once per process: the tests start the program many times in one. Outside the
// anonymous namespace, since Q_INIT_RESOURCE names a function of the global one.
static void LoadPictures() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)loaded;
}

namespace {

void SetProgramIcon() {
    QApplication::setWindowIcon(PictureIcon(ReadPicture(QStringLiteral(":/icon.bmp"))));
}

// What the league tells after an open or a save that succeeded all the same (it could
// keep no backup, it took a league under another name, its folder had moved): the box
// comes once the command that saved is done, and never in an ending that has no one to
// answer it; the message also goes to standard error at once.
void TellAfterwards(const std::string& message) {
    std::fprintf(stderr, "velkor: %s.\n", message.c_str());
    QCoreApplication* qt = QCoreApplication::instance();
    if (qt == nullptr) {
        return;
    }
    const QString text = QString::fromStdString(message);
    QMetaObject::invokeMethod(
        qt,
        [text] {
            if (TApplication* application = TApplication::Instance()) {
                application->ShowError(text);
            }
        },
        Qt::QueuedConnection);
}

void TellWhatSavesDid(qordeclar::TLeague& league) {
    league.Storage.BackupFailed = TellAfterwards;
    league.Storage.Notice = TellAfterwards;
}

// Qt's line edit lays out its empty text once in the application's font before it takes
// its own. While the windows are made the windows' font stands in for the application's,
// so that this layout needs no font of its own: the desktop's font, with the nearest
// families fontconfig finds for it, cost 4.85 M instructions of the start-up's 78 M (0.2
// to 0.5 ms of CPU time) for a font that no window shows. The application's font is back
// before anything is shown; the
// windows' fonts, all set by the windows themselves, are the same under either.
class TWindowFontWhileMaking {
public:
    TWindowFontWhileMaking() : Desktop_(QGuiApplication::font()) {
        QGuiApplication::setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    }
    ~TWindowFontWhileMaking() { QGuiApplication::setFont(Desktop_); }
    TWindowFontWhileMaking(const TWindowFontWhileMaking&) = delete;
    TWindowFontWhileMaking& operator=(const TWindowFontWhileMaking&) = delete;

private:
    const QFont Desktop_;
};

// The channel of the league in the working folder, named by the folder's device and inode:
// the same for every path that leads to the folder.
QString LeagueChannel() {
    struct stat folder {};
    if (::stat(".", &folder) != 0) {
        return {};
    }
    return TSingleInstance::ChannelPath(
        QStringLiteral("velkor-%1-%2").arg(quint64(folder.st_dev)).arg(quint64(folder.st_ino)));
}

const QByteArray RaiseRequest = "raise";
const QByteArray HistoryRequest = "history";

} // namespace

TStartup StartProgram(qordeclar::TLeague& league, EFirstWindow first) {
    LoadPictures();
    SetProgramIcon();

    TStartup program;
    // Every other text of the program is Dutch.
    program.QtTexts = InstallQtTranslation(QStringLiteral("nl"));
    // One velkor at a time per league: a second one says so and ends before it reads or
    // writes the file, so that neither undoes the other's typing. The one that holds it
    // comes forward instead where it can be asked: the menu entry clicked twice.
    const qordeclar::ELeagueLock lock = qordeclar::LockLeague(league);
    const QString channel = LeagueChannel();
    if (lock == qordeclar::ELeagueLock::HeldElsewhere) {
        program.HeldElsewhere = true;
        program.BroughtForward = TSingleInstance::Ask(
            channel, first == EFirstWindow::History ? HistoryRequest : RaiseRequest);
        if (!program.BroughtForward) {
            ShowStartError(QString::fromUtf8(qordeclar::LeagueHeldElsewhereMessage));
        }
        return program;
    }
    program.Application = std::make_unique<TApplication>();
    TellWhatSavesDid(league);
    {
        const TWindowFontWhileMaking windowFont;
        program.Form1 = program.Application->CreateForm<TForm1>(league);
        program.Form2 = program.Application->CreateForm<TForm2>();
        program.Form3 = program.Application->CreateForm<TForm3>();
    }
    program.Form1->SetReportWindows(*program.Form2, *program.Form3);
    program.Endings = std::make_unique<TEndings>(league);
    TForm1* form1 = program.Form1;
    if (first == EFirstWindow::History) {
        form1->ShowHistoryAfterFirstActivation();
    }
    program.Channel = std::make_unique<TSingleInstance>();
    program.Channel->OnRequest = [form1](const QByteArray& request) {
        form1->Show();
        if (request == HistoryRequest) {
            form1->ShowHistory();
        }
    };
    // Without a lock another copy may be running on the league: its channel stays its own.
    program.Channel->Listen(channel, lock == qordeclar::ELeagueLock::Held);
    return program;
}
