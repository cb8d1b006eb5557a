// Start-up: the application object, the main window Form1, then the hidden matrix and
// ranking windows Form2 and Form3, and the event loop. The program reads no command line.
#include "application.h"
#include "pictures.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"

#include "qordeclar.h"

#include <QApplication>
#include <QIcon>
#include <QImage>

int main(int, char** argv) {
    // Qt is given the program's name only, so that no argument changes anything.
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication qt(argc, args);
    QIcon icon;
    AddPicture(icon, QImage(QStringLiteral(":/icon.bmp")), QIcon::Normal);
    QApplication::setWindowIcon(icon);

    qordeclar::TLeague league;
    TApplication application;
    TForm1* Form1 = application.CreateForm<TForm1>(league);
    TForm2* Form2 = application.CreateForm<TForm2>();
    TForm3* Form3 = application.CreateForm<TForm3>();
    Form1->SetReportWindows(*Form2, *Form3);
    return application.Run();
}
