// The program as start-up builds it, in the current working folder: the one league,
// the application object and the three windows, shown and activated as at a real start.
#pragma once

#include <memory>

namespace qordeclar {
struct TLeague;
}
class TApplication;
class TForm1;
class TForm2;
class TForm3;

class TestProgram {
public:
    TestProgram();
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    // Shows the main window, whose first activation opens and loads the league; true
    // once the window is shown and active (a message box may be answered meanwhile).
    bool Start();

    qordeclar::TLeague& League() { return *League_; }
    TApplication& Application() { return *Application_; }
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;

private:
    std::unique_ptr<qordeclar::TLeague> League_;
    std::unique_ptr<TApplication> Application_;
};
