// SPDX-License-Identifier: GPL-3.0-or-later
// The start-time steps, in their order.
#include "startup.h"

#include "pictures.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "qttranslation.h"

#include <QApplication>
#include <QIcon>
#include <QImage>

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

} // namespace

TStartup StartProgram(qordeclar::TLeague& league) {
    LoadPictures();
    SetProgramIcon();

    TStartup program;
    // Every other text of the program is Dutch.
    program.QtTexts = InstallQtTranslation(QStringLiteral("nl"));
    program.Application = std::make_unique<TApplication>();
    program.Form1 = program.Application->CreateForm<TForm1>(league);
    program.Form2 = program.Application->CreateForm<TForm2>();
    program.Form3 = program.Application->CreateForm<TForm3>();
    program.Form1->SetReportWindows(*program.Form2, *program.Form3);
    program.Endings = std::make_unique<TEndings>(league);
    return program;
}
