// SPDX-License-Identifier: GPL-3.0-or-later
// Signals into the event loop: each signal caught arrives once in OnSignal, from the
// loop, also one that came before the loop ran; a signal the process was started with
// ignored stays ignored; the notifier gives the previous handling back when it goes.
#include "signalnotifier.h"

#include <QCoreApplication>
#include <QTest>

#include <csignal>
#include <vector>

namespace {

void (*HandlerOf(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

} // namespace

class SignalNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void signalsArriveInTheLoop();
    void ignoredSignalStaysIgnored();
    void previousHandlingComesBack();
};

void SignalNotifierTest::signalsArriveInTheLoop() {
    TSignalNotifier notifier({SIGUSR1, SIGUSR2});
    std::vector<int> caught;
    notifier.OnSignal = [&caught](int signal) { caught.push_back(signal); };
    // Raised outside the loop: the handler only writes, nothing runs yet.
    std::raise(SIGUSR1);
    std::raise(SIGUSR2);
    std::raise(SIGUSR1);
    QVERIFY(caught.empty());
    QTRY_COMPARE(caught.size(), std::size_t(3));
    QCOMPARE(caught, (std::vector<int>{SIGUSR1, SIGUSR2, SIGUSR1}));
}

void SignalNotifierTest::ignoredSignalStaysIgnored() {
    std::signal(SIGUSR2, SIG_IGN); // as nohup leaves SIGHUP
    {
        TSignalNotifier notifier({SIGUSR1, SIGUSR2});
        std::vector<int> caught;
        notifier.OnSignal = [&caught](int signal) { caught.push_back(signal); };
        QVERIFY(HandlerOf(SIGUSR2) == SIG_IGN);
        std::raise(SIGUSR2);
        std::raise(SIGUSR1); // caught, and after the other had its chance
        QTRY_COMPARE(caught.size(), std::size_t(1));
        QCOMPARE(caught.front(), SIGUSR1);
    }
    std::signal(SIGUSR2, SIG_DFL);
}

void SignalNotifierTest::previousHandlingComesBack() {
    QVERIFY(HandlerOf(SIGUSR1) == SIG_DFL);
    {
        TSignalNotifier notifier({SIGUSR1});
        QVERIFY(HandlerOf(SIGUSR1) != SIG_DFL);
    }
    QVERIFY(HandlerOf(SIGUSR1) == SIG_DFL);
}

QTEST_GUILESS_MAIN(SignalNotifierTest)
#include "signalnotifier_test.moc"
