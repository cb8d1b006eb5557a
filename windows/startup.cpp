// SPDX-License-Identifier: GPL-3.0-or-later
// The start-time steps, in their order.
#include "startup.h"

#include "fonts.h"
#include "leaguefolder.h"
#include "pictures.h"
#include "qordeclar.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "qttranslation.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMetaObject>

#include <cstdio>
#include <string>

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

// A save that could keep no backup has succeeded all the same: the box comes once the
// command that saved is done, and never in an ending that has no one to answer it; the
// message also goes to standard error at once.
void TellBackupFailures(qordeclar::TLeague& league) {
    league.BackupFailed = [](const std::string& message) {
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
    };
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

} // namespace

TStartup StartProgram(qordeclar::TLeague& league) {
    LoadPictures();
    SetProgramIcon();

    TStartup program;
    // Every other text of the program is Dutch.
    program.QtTexts = InstallQtTranslation(QStringLiteral("nl"));
    // One velkor at a time per league: a second one says so and ends before it reads or
    // writes the file, so that neither undoes the other's typing.
    if (qordeclar::LockLeague(league) == qordeclar::ELeagueLock::HeldElsewhere) {
        ShowStartError(QString::fromUtf8(qordeclar::LeagueHeldElsewhereMessage));
        program.HeldElsewhere = true;
        return program;
    }
    program.Application = std::make_unique<TApplication>();
    TellBackupFailures(league);
    {
        const TWindowFontWhileMaking windowFont;
        program.Form1 = program.Application->CreateForm<TForm1>(league);
        program.Form2 = program.Application->CreateForm<TForm2>();
        program.Form3 = program.Application->CreateForm<TForm3>();
    }
    program.Form1->SetReportWindows(*program.Form2, *program.Form3);
    program.Endings = std::make_unique<TEndings>(league);
    return program;
}
