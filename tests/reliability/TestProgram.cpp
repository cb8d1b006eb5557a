// The program under test, put together in the order of start-up.
#include "TestProgram.h"

#include "application.h"
#include "qordeclar.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"

#include <QApplication>
#include <QTest>

TestProgram::TestProgram()
    : League_(std::make_unique<qordeclar::TLeague>()),
      Application_(std::make_unique<TApplication>()) {
    Form1 = Application_->CreateForm<TForm1>(*League_);
    Form2 = Application_->CreateForm<TForm2>();
    Form3 = Application_->CreateForm<TForm3>();
    Form1->SetReportWindows(*Form2, *Form3);
}

TestProgram::~TestProgram() {
    // The windows go with the application object, before the league they refer to.
    Application_.reset();
    League_.reset();
}

bool TestProgram::Start() {
    Application_->ShowMainForm();
    return QTest::qWaitForWindowActive(Form1);
}
