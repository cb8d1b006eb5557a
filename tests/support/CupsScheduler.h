// SPDX-License-Identifier: GPL-3.0-or-later
// A private CUPS scheduler for the print tests: its own configuration, spool, cache,
// state and logs in a temporary folder, listening on a Unix socket there, with raw
// queues that keep every submitted document in the spool folder. Nothing of the
// machine's own printing is used or touched.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace printtest {

class CupsScheduler {
public:
    CupsScheduler();
    ~CupsScheduler(); // stops the scheduler
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // Where the scheduler will listen; CUPS_SERVER must name it before Qt's print
    // support first asks for a printer, so before the QApplication is made.
    QString SocketPath() const;

    // Starts cupsd and waits until it answers. False, with Error() saying why, when it
    // cannot start: the tests then fail, they never skip.
    bool Start();
    void Stop();
    QString Error() const { return Error_; }

    // lpadmin, cupsaccept, cupsreject, lpstat ... against this scheduler; false, with
    // Error() holding the tool's output, when the tool fails.
    bool Run(const QString& tool, const QStringList& arguments, QString* output = nullptr);
    // A raw queue that throws the printed data away but keeps the spooled document.
    bool AddQueue(const QString& name);
    bool SetDefault(const QString& name);
    // The queue exists, accepts jobs and is the default destination.
    bool EnsureDefaultQueue(const QString& name);
    bool DeleteQueue(const QString& name);

    // Where the scheduler keeps every submitted document.
    QString SpoolFolder() const { return Path("spool"); }
    // The documents submitted so far, oldest first ("d00001-001", ...), as paths.
    QStringList SpooledDocuments() const;
    // The number of jobs the scheduler has taken, finished or not.
    int JobCount();
    // The scheduler's process, for tests that stop and continue it (SIGSTOP, SIGCONT).
    qint64 ProcessId() const { return Daemon_.processId(); }

private:
    QString Path(const QString& name) const;
    bool WriteConfiguration();

    QTemporaryDir Folder_;
    QProcess Daemon_;
    QString Error_;
};

} // namespace printtest
