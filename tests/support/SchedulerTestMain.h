// SPDX-License-Identifier: GPL-3.0-or-later
// The main of a Qt test that prints: a private CUPS scheduler (CupsScheduler.h), named in
// CUPS_SERVER before the application exists so that Qt's print support finds it, and the
// test object made with it.
#pragma once

#include "CupsScheduler.h"

#include <QApplication>
#include <QTest>

namespace printtest {

template <class Test> int RunWithScheduler(int argc, char** argv) {
    CupsScheduler scheduler;
    qputenv("CUPS_SERVER", scheduler.SocketPath().toLocal8Bit());
    QApplication app(argc, argv);
    Test test(scheduler);
    return QTest::qExec(&test, argc, argv);
}

} // namespace printtest
