// The program: the Qt application object, start-up (startup.h) and the event loop.
// It reads no command line.
#include "startup.h"

#include "qordeclar.h"

#include <QApplication>

int main(int, char** argv) {
    // Qt is given the program's name only, so that no argument changes anything.
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication qt(argc, args);

    qordeclar::TLeague league;
    TStartup program = StartProgram(league);
    return program.Application->Run();
}
