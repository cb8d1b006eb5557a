// SPDX-License-Identifier: GPL-3.0-or-later
// A real velkor process for the reliability tests: velkor_typist, velkor's own start-up
// with a user that types a name and a result once the league shows, and then clicks and
// answers boxes when told. The league it is started on is TwoPlayersNothingPlayed
// (Leagues.h).
#pragma once

#include "Patience.h"
#include "WorkFolder.h"
#include "programfixture.h"

#include "qordeclar.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <functional>
#include <sys/resource.h>

// Where no display is asked for, the program runs on Qt's offscreen platform.
inline QProcessEnvironment OffscreenEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// A velkor process in `folder`, typed into and told what to do.
class TTypistProcess {
public:
    // `tracer` runs the process under a tracer (strace with its arguments) where given.
    explicit TTypistProcess(const QString& folder, rlim_t fileSizeLimit = RLIM_INFINITY,
                            const QProcessEnvironment& environment = OffscreenEnvironment(),
                            const QStringList& arguments = {}, const QStringList& tracer = {}) {
        Process.setWorkingDirectory(folder);
        Process.setProcessEnvironment(environment);
        Process.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        if (tracer.isEmpty()) {
            Process.start(QStringLiteral(VELKOR_TYPIST), arguments);
        } else {
            Process.start(tracer.front(), tracer.mid(1)
                                              << QStringLiteral(VELKOR_TYPIST) << arguments);
        }
    }
    ~TTypistProcess() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(Patience);
        }
    }

    // The next line of standard output that starts with `prefix`; empty when none came.
    // `meanwhile` runs between the looks, for whatever the process waits on.
    QString WaitFor(const QString& prefix, const std::function<void()>& meanwhile = {}) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < Patience) {
            while (Process.canReadLine()) {
                const QString line = QString::fromLocal8Bit(Process.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    return line;
                }
            }
            if (meanwhile) {
                meanwhile();
            }
            if (!Process.waitForReadyRead(meanwhile ? 20 : 1000) &&
                Process.state() == QProcess::NotRunning) {
                break;
            }
        }
        return {};
    }
    void Tell(const QByteArray& command) {
        Process.write(command + '\n');
        Process.waitForBytesWritten(Patience);
    }
    bool Running() const { return Process.state() == QProcess::Running; }
    void Signal(int signal) { ::kill(static_cast<pid_t>(Process.processId()), signal); }

    // Whether it ended by itself, with `code`.
    bool EndsWith(int code) {
        const bool ended =
            (Process.state() == QProcess::NotRunning || Process.waitForFinished(Patience)) &&
            Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == code;
        if (!ended) {
            qWarning("velkor_typist: exit status %d, code %d; standard error:\n%s",
                     int(Process.exitStatus()), Process.exitCode(), qPrintable(Errors()));
        }
        return ended;
    }
    // Everything it wrote on standard error so far.
    QString Errors() {
        ErrorText += QString::fromLocal8Bit(Process.readAllStandardError());
        return ErrorText;
    }
    // What it said on standard error about a league it could not save; Qt's own warnings
    // go there as well.
    QStringList NotSavedLines() {
        QStringList lines;
        for (const QString& line : Errors().split(u'\n')) {
            if (line.contains(QLatin1String("niet opgeslagen"))) {
                lines << line;
            }
        }
        return lines;
    }

    QProcess Process;
    QString ErrorText;
};
