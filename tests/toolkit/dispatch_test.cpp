// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatch point on controls of the toolkit alone: a failing handler ends at the
// dispatch point and never passes through Qt. Without an application object its message
// goes to standard error and the control goes on working; with one, a handler raised by
// a Qt call inside another handler ends that outer handler with its error, in one box.
#include "programfixture.h"

#include "application.h"
#include "bitbtn.h"
#include "edit.h"
#include "form.h"

#include <QApplication>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const char* message) {
    throw std::runtime_error(message);
}

// A window with a button and an edit field, laid out as the program's windows are.
struct TProbe {
    explicit TProbe(TForm& window) : Button(new TBitBtn(&window)), Edit(new TEdit(&window)) {
        Button->setGeometry(8, 8, 80, 25);
        Button->SetCaption(QStringLiteral("Klik"));
        Edit->SetBounds(8, 40, 120, 21);
        window.resize(200, 80);
    }
    TBitBtn* Button;
    TEdit* Edit;
};

} // namespace

class DispatchTest : public QObject {
    Q_OBJECT
private slots:
    void clickWithoutApplicationObject();
    void typingWithoutApplicationObject();
    void failedCloseWithoutApplicationObjectKeepsWindow();
    void applicationWithoutObjectReportsAndEnds();
    void nestedFailureEndsOuterHandler();
    void nestedFailureAfterUncheckedQtCallStillShows();
};

void DispatchTest::clickWithoutApplicationObject() {
    QVERIFY(!TApplication::Instance());
    TForm window;
    TProbe probe(window);
    int clicks = 0;
    probe.Button->OnClick = [&clicks] {
        if (++clicks == 1) {
            Fail("Kapot");
        }
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::ignoreMessage(QtCriticalMsg, "Kapot.");
    QTest::mouseClick(probe.Button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    // The button still works, and a handler that does not fail reports nothing.
    QTest::mouseClick(probe.Button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
}

void DispatchTest::typingWithoutApplicationObject() {
    TForm window;
    TProbe probe(window);
    probe.Edit->OnChange = [&probe] {
        if (probe.Edit->Text() == QStringLiteral("a")) {
            Fail("Niet toegestaan");
        }
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    probe.Edit->setFocus();
    QTest::ignoreMessage(QtCriticalMsg, "Niet toegestaan.");
    QTest::keyClick(probe.Edit, Qt::Key_A);
    QTest::keyClick(probe.Edit, Qt::Key_B);
    QCOMPARE(probe.Edit->Text(), QStringLiteral("ab"));
}

void DispatchTest::failedCloseWithoutApplicationObjectKeepsWindow() {
    TForm window;
    window.OnClose = [] { Fail("Niet opgeslagen"); };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::ignoreMessage(QtCriticalMsg, "Niet opgeslagen.");
    window.Close();
    QVERIFY(window.isVisible());
    window.OnClose = {};
    window.Close();
    QVERIFY(!window.isVisible());
}

void DispatchTest::applicationWithoutObjectReportsAndEnds() {
    // Asking for the application object where there is none ends the process with a
    // message, not with a null dereference: seen from a child process.
    int output[2];
    QCOMPARE(pipe(output), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        Application().Terminate();
        _exit(0);
    }
    close(output[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, n);
    }
    close(output[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, said.constData());
    QVERIFY2(said.contains("No application object"), said.constData());
}

void DispatchTest::nestedFailureEndsOuterHandler() {
    TApplication application;
    TForm* window = application.CreateForm<TForm>();
    TProbe probe(*window);
    probe.Edit->OnChange = [] { Fail("Binnen mislukt"); };
    bool afterSetText = false;
    int clicks = 0;
    probe.Button->OnClick = [&] {
        ++clicks;
        if (clicks == 1) {
            probe.Edit->SetText(QStringLiteral("nieuw"));
            afterSetText = true;
        }
    };
    TBoxAnswerer boxes;
    window->Show();
    QVERIFY(TProgram::WaitActive(window));
    TProgram::Click(probe.Button);
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("Binnen mislukt."));
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    // The outer handler ended at the write that raised the failing one.
    QVERIFY(!afterSetText);
    QCOMPARE(probe.Edit->Text(), QStringLiteral("nieuw"));
    // Nothing of that failure is left for the next click.
    TProgram::Click(probe.Button);
    QCOMPARE(clicks, 2);
    QCOMPARE(boxes.Seen.size(), 1);
}

void DispatchTest::nestedFailureAfterUncheckedQtCallStillShows() {
    TApplication application;
    TForm* window = application.CreateForm<TForm>();
    TProbe probe(*window);
    probe.Edit->OnChange = [] { Fail("Binnen mislukt"); };
    bool ranToEnd = false;
    // Qt's own setText, which does not hand the failure back: the outer handler runs to
    // its end, and the failure is shown after it.
    probe.Button->OnClick = [&] {
        probe.Edit->setText(QStringLiteral("nieuw"));
        ranToEnd = true;
    };
    TBoxAnswerer boxes;
    window->Show();
    QVERIFY(TProgram::WaitActive(window));
    TProgram::Click(probe.Button);
    QVERIFY(ranToEnd);
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("Binnen mislukt."));
}

QTEST_MAIN(DispatchTest)
#include "dispatch_test.moc"
