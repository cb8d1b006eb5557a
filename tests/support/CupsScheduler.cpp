// SPDX-License-Identifier: GPL-3.0-or-later
// The private scheduler: configuration files, start and stop, and the CUPS tools run
// against it.
#include "CupsScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <csignal>
#include <sys/prctl.h>

namespace printtest {

namespace {

// Searches PATH first, then the sbin folders, which an ordinary user's PATH often leaves out
// though cupsd and lpadmin are commonly installed there. Gives an empty string when the tool is in
// neither.
QString FindTool(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) {
        return found;
    }
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin", "/sbin"});
}

bool WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // The temporary stream hands its buffer to the file when it is destroyed at the end of this
    // statement, so the text has left the stream before the error state is read.
    QTextStream(&file) << text;
    return file.error() == QFile::NoError;
}

} // namespace

// Qt gives an empty temporary folder when TMPDIR names none; the scheduler's folder then
// goes to /tmp rather than the file system's root.
CupsScheduler::CupsScheduler()
    : Folder_((QDir::tempPath().isEmpty() ? QString("/tmp") : QDir::tempPath()) +
              "/velkor-cups-XXXXXX") {}

// Ends the daemon before the members are destroyed, while its folder still exists.
CupsScheduler::~CupsScheduler() {
    Stop();
}

QString CupsScheduler::Path(const QString& name) const {
    return Folder_.filePath(name);
}

// The Listen line, the wait in Start and CUPS_SERVER in Run all take the path from here, so they
// cannot drift apart. It must fit a Unix socket address, about 108 bytes on Linux, which limits
// how deep the temporary folder may lie.
QString CupsScheduler::SocketPath() const {
    return Path("cups.sock");
}

bool CupsScheduler::WriteConfiguration() {
    for (const char* sub : {"conf", "spool", "cache", "state", "log", "tmp"}) {
        if (!QDir(Folder_.path()).mkpath(sub)) {
            Error_ = QString("cannot make %1 in %2").arg(sub, Folder_.path());
            return false;
        }
    }
    // Every path lies under the temporary folder, and the one arg() call fills in each %1.
    // FileDevice permits file: addresses such as the one AddQueue gives its queues.
    const QString files = QString("ServerRoot %1/conf\n"
                                  "RequestRoot %1/spool\n"
                                  "CacheDir %1/cache\n"
                                  "StateDir %1/state\n"
                                  "TempDir %1/tmp\n"
                                  "AccessLog %1/log/access_log\n"
                                  "ErrorLog %1/log/error_log\n"
                                  "PageLog %1/log/page_log\n"
                                  "FileDevice Yes\n"
                                  "Sandboxing Relaxed\n")
                              .arg(Folder_.path());
    // PreserveJobFiles keeps the documents of finished jobs in the spool, where SpooledDocuments
    // looks for them, and MaxJobs 0 sets no limit on the jobs kept, which JobCount counts. No
    // authentication is asked for, so lpadmin can run unattended.
    const QString server = QString("Listen %1\n"
                                   "LogLevel warn\n"
                                   "Browsing No\n"
                                   "WebInterface No\n"
                                   "DefaultAuthType None\n"
                                   "PreserveJobFiles Yes\n"
                                   "MaxJobs 0\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                   "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                   "    Allow all\n  </Limit>\n</Policy>\n")
                               .arg(SocketPath());
    if (!WriteFile(Path("conf/cups-files.conf"), files) ||
        !WriteFile(Path("conf/cupsd.conf"), server)) {
        Error_ = "cannot write the scheduler's configuration in " + Folder_.path();
        return false;
    }
    return true;
}

// Returns true once the socket exists and the lpstat call on it succeeds; on false, Error_ holds
// the reason.
bool CupsScheduler::Start() {
    if (!Folder_.isValid()) {
        Error_ = "cannot make a temporary folder: " + Folder_.errorString();
        return false;
    }
    const QString cupsd = FindTool("cupsd");
    if (cupsd.isEmpty()) {
        Error_ = "cupsd not found (the cups package is missing)";
        return false;
    }
    if (!WriteConfiguration()) {
        return false;
    }
    // The scheduler ends with the test process, even when the test crashes.
    Daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Puts the daemon's error output in the same stream, so that the readAll below picks up both
    // for the failure message.
    Daemon_.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground as the direct child of this process. If it went to the
    // background, Daemon_ would follow a process that had already ended, and neither Stop nor the
    // death signal would reach the scheduler.
    Daemon_.start(cupsd, {"-f", "-c", Path("conf/cupsd.conf"), "-s", Path("conf/cups-files.conf")});
    if (!Daemon_.waitForStarted(10000)) {
        Error_ = "cupsd did not start: " + Daemon_.errorString();
        return false;
    }
    // Wait for the socket, and for the scheduler to answer on it; give up when cupsd
    // ends or after half a minute.
    for (int waited = 0; waited < 30000; waited += 100) {
        // The file check spares a run of lpstat while there is no socket yet. A failed run sets
        // Error_, which the message below replaces if the wait gives up.
        if (QFileInfo::exists(SocketPath()) && Run("lpstat", {"-r"})) {
            return true;
        }
        // Serves as the pause between two tries and as the check that cupsd is still alive: true
        // means it ended, and further waiting is pointless.
        if (Daemon_.waitForFinished(100)) {
            break;
        }
    }
    QFile log(Path("log/error_log"));
    log.open(QIODevice::ReadOnly);
    // The three texts go into one arg() call, which fills the places in a single pass, so a "%1"
    // inside the log is left as it is. If the log could not be opened, its part is empty.
    Error_ = QString("cupsd did not come up on %1: %2 %3")
                 .arg(SocketPath(), QString::fromLocal8Bit(Daemon_.readAll()),
                      QString::fromLocal8Bit(log.readAll()));
    Stop();
    return false;
}

// Asks with SIGTERM first and kills only after ten seconds without an end. Does nothing when the
// daemon is not running, so the destructor may call it after a failed Start has done so.
void CupsScheduler::Stop() {
    if (Daemon_.state() == QProcess::NotRunning) {
        return;
    }
    Daemon_.terminate();
    if (!Daemon_.waitForFinished(10000)) {
        Daemon_.kill();
        Daemon_.waitForFinished(10000);
    }
}

// Runs one tool to its end, waiting up to 30 seconds. `output` gets what was printed even when the
// tool fails, but stays untouched when the tool is not found.
bool CupsScheduler::Run(const QString& tool, const QStringList& arguments, QString* output) {
    const QString program = FindTool(tool);
    if (program.isEmpty()) {
        Error_ = tool + " not found";
        return false;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the tool at the private socket; without it the tool would talk to the machine's usual
    // scheduler and change its queues.
    environment.insert("CUPS_SERVER", SocketPath());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(30000);
    const QString text = QString::fromLocal8Bit(process.readAll());
    if (output) {
        *output = text;
    }
    // A tool that could not be started also counts as not finished, so it ends here too.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        Error_ = QString("%1 %2 failed: %3").arg(tool, arguments.join(' '), text);
        return false;
    }
    return true;
}

// The queue discards what it prints, so tests look at the spooled file instead. Standing after -p,
// -E enables the queue and lets it accept jobs; before it, the same option would ask for
// encryption. The raw model passes documents on unfiltered.
bool CupsScheduler::AddQueue(const QString& name) {
    return Run("lpadmin", {"-p", name, "-v", "file:///dev/null", "-E", "-m", "raw"});
}

bool CupsScheduler::SetDefault(const QString& name) {
    return Run("lpadmin", {"-d", name});
}

// lpstat fails for an unknown queue, and only then is one added. A queue that was already there
// may be refusing jobs, hence the cupsaccept in both cases.
bool CupsScheduler::EnsureDefaultQueue(const QString& name) {
    if (!Run("lpstat", {"-p", name}) && !AddQueue(name)) {
        return false;
    }
    return Run("cupsaccept", {name}) && SetDefault(name);
}

bool CupsScheduler::DeleteQueue(const QString& name) {
    return Run("lpadmin", {"-x", name});
}

QStringList CupsScheduler::SpooledDocuments() const {
    QStringList paths;
    const QDir spool(Path("spool"));
    // CUPS names a document after its job and its number within the job, as in d00001-001; the
    // pattern leaves out the control files, which start with "c". The padded numbers make the
    // order by name follow the order of the jobs.
    for (const QString& name : spool.entryList({"d*-*"}, QDir::Files, QDir::Name)) {
        paths << spool.filePath(name);
    }
    return paths;
}

// Counts finished jobs as well as waiting ones, one line each. Gives -1 when lpstat fails, to tell
// that from 0 for no jobs.
int CupsScheduler::JobCount() {
    QString listing;
    if (!Run("lpstat", {"-W", "all", "-o"}, &listing)) {
        return -1;
    }
    // Skipping empty parts drops the piece after the last line break: two lines give 2, not 3, and
    // an empty listing gives 0, not 1.
    return static_cast<int>(listing.split('\n', Qt::SkipEmptyParts).size());
}

} // namespace printtest
