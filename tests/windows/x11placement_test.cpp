// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window appears under a real window manager: the program started on an
// X server of the test's own (Xvfb) with openbox, its frame as openbox draws it
// (_NET_FRAME_EXTENTS) centred on the screen, or with its top-left corner on the screen
// when the screen is smaller than the window. Read with xwininfo and xprop.
#include "Patience.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString Run(const QString& tool, const QStringList& arguments, const QString& display) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(QStandardPaths::findExecutable(tool), arguments);
    process.waitForFinished(Patience);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

int Field(const QString& text, const QString& name) {
    const QRegularExpression pattern(QRegularExpression::escape(name) +
                                     QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -100000;
}

// The outer rectangle of the mapped window titled `title`, frame included; null while
// it is not mapped or has no frame yet.
QRect FrameOf(const QString& title, const QString& display) {
    const QString info = Run(QStringLiteral("xwininfo"), {"-name", title}, display);
    if (!info.contains(QStringLiteral("IsViewable"))) {
        return {};
    }
    const QString extents =
        Run(QStringLiteral("xprop"), {"-name", title, "_NET_FRAME_EXTENTS"}, display);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (!m.hasMatch()) {
        return {};
    }
    const int left = m.captured(1).toInt(), right = m.captured(2).toInt();
    const int top = m.captured(3).toInt(), bottom = m.captured(4).toInt();
    const QRect client(Field(info, QStringLiteral("Absolute upper-left X")),
                       Field(info, QStringLiteral("Absolute upper-left Y")),
                       Field(info, QStringLiteral("Width")), Field(info, QStringLiteral("Height")));
    return client.adjusted(-left, -top, right, bottom);
}

// Whether the window titled `title` has its frame within `milliseconds`.
bool FramedWithin(const QString& title, const QString& display, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (FrameOf(title, display).isNull()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

class TProcess {
public:
    ~TProcess() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(Patience);
        }
    }
    QProcess Process;
};

} // namespace

class X11PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowFrame_data();
    void mainWindowFrame();
};

void X11PlacementTest::mainWindowFrame_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024 by 768") << QSize(1024, 768);
    QTest::newRow("240 by 160") << QSize(240, 160);
}

void X11PlacementTest::mainWindowFrame() {
    QFETCH(QSize, screen);
    for (const char* tool : {"Xvfb", "openbox", "xwininfo", "xprop", "xmessage"}) {
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }
    TProcess xvfb;
    xvfb.Process.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                       {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    QVERIFY(xvfb.Process.waitForStarted(Patience) && xvfb.Process.waitForReadyRead(Patience));
    const QString display =
        QStringLiteral(":") + QString::fromLatin1(xvfb.Process.readLine().trimmed());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    TProcess windowManager;
    windowManager.Process.setProcessEnvironment(environment);
    windowManager.Process.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {});
    QVERIFY(windowManager.Process.waitForStarted(Patience));
    // Openbox announces itself on the root window before its event loop runs, and a
    // window mapped in between stays unmapped until some later event wakes openbox. A
    // probe window that gets its frame shows the loop is running; a probe lost that way
    // is replaced by a new one, whose map request wakes openbox.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            TProcess probe;
            probe.Process.setProcessEnvironment(environment);
            probe.Process.start(QStandardPaths::findExecutable(QStringLiteral("xmessage")),
                                {"-title", "probe", "probe"});
            return probe.Process.waitForStarted(Patience) &&
                   FramedWithin(QStringLiteral("probe"), display, 3000);
        }(),
        Patience);

    QTemporaryDir folder;
    TProcess program;
    program.Process.setProcessEnvironment(environment);
    program.Process.setWorkingDirectory(folder.path());
    program.Process.start(QStringLiteral(VELKOR_PROGRAM), {});
    QVERIFY(program.Process.waitForStarted(Patience));
    const QString title = QStringLiteral("Parvex Windows");
    // What there is to see when the window does not come: the program's state and its
    // messages, and the windows the server holds.
    const auto why = [&] {
        return QStringLiteral("velkor %1 (exit %2): %3\nwindows:\n%4")
            .arg(program.Process.state() == QProcess::Running ? QStringLiteral("running")
                                                              : QStringLiteral("not running"))
            .arg(program.Process.exitCode())
            .arg(QString::fromLocal8Bit(program.Process.readAllStandardError()),
                 Run(QStringLiteral("xwininfo"), {"-root", "-tree"}, display));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(!FrameOf(title, display).isNull(), qPrintable(why()), Patience);
    // Once openbox has drawn the frame the window may move once more; then it stays.
    QRect frame;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QRect before = FrameOf(title, display);
            QTest::qWait(300);
            frame = FrameOf(title, display);
            return !frame.isNull() && frame == before;
        }(),
        Patience);
    const QRect area(QPoint(0, 0), screen);
    if (frame.width() <= area.width() && frame.height() <= area.height()) {
        const int left = frame.left(), right = area.right() - frame.right();
        const int top = frame.top(), bottom = area.bottom() - frame.bottom();
        QVERIFY2(std::abs(left - right) <= 1 && std::abs(top - bottom) <= 1,
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
    } else {
        QCOMPARE(frame.topLeft(), area.topLeft());
    }
}

QTEST_GUILESS_MAIN(X11PlacementTest)
#include "x11placement_test.moc"
