// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows appear under a real window manager: the program started on an X
// server of the test's own (Xvfb) with openbox, at scales 1 and 2, each window's frame as
// openbox draws it (_NET_FRAME_EXTENTS) centred on the screen to the pixel, or with its
// top-left corner on the screen when the screen is smaller than the window. Read with
// xwininfo and xprop; the report windows opened with clicks by xdotool.
#include "Patience.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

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

// The frame of the window titled `title` once it has come and stopped moving: once
// openbox has drawn the frame the window may move once more; then it stays.
QRect SettledFrame(const QString& title, const QString& display,
                   const std::function<QString()>& why) {
    QDeadlineTimer deadline(Patience);
    while (FrameOf(title, display).isNull() && !deadline.hasExpired()) {
        QTest::qWait(50);
    }
    QRect before = FrameOf(title, display);
    while (!deadline.hasExpired()) {
        QTest::qWait(300);
        const QRect frame = FrameOf(title, display);
        if (!frame.isNull() && frame == before) {
            return frame;
        }
        before = frame;
    }
    qWarning("%s", qPrintable(why()));
    return {};
}

// Its centre within a pixel of the centre of `area`, or, when larger, its top-left corner
// on the area's. (At scale 2 a window moves in steps of two pixels.)
bool PlacedOn(const QRect& frame, const QRect& area) {
    if (frame.width() <= area.width() && frame.height() <= area.height()) {
        const int left = frame.left(), right = area.right() - frame.right();
        const int top = frame.top(), bottom = area.bottom() - frame.bottom();
        return std::abs(left - right) <= 2 && std::abs(top - bottom) <= 2;
    }
    return frame.topLeft() == area.topLeft();
}

QString Describe(const QString& title, const QRect& frame) {
    return QStringLiteral("%1: frame %2,%3 %4x%5")
        .arg(title)
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

// A real click of the pointer at `at` in the client area of the window titled `title`.
void Click(const QString& title, const QPoint& at, const QString& display) {
    const QString info = Run(QStringLiteral("xwininfo"), {"-name", title}, display);
    const QPoint client(Field(info, QStringLiteral("Absolute upper-left X")),
                        Field(info, QStringLiteral("Absolute upper-left Y")));
    const QPoint target = client + at;
    Run(QStringLiteral("xdotool"),
        {"mousemove", "--sync", QString::number(target.x()), QString::number(target.y()), "click",
         "1"},
        display);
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
    QTest::addColumn<int>("scale");    // QT_SCALE_FACTOR
    QTest::addColumn<bool>("reports"); // the report windows too, where they fit
    QTest::newRow("1024 by 768") << QSize(1024, 768) << 1 << true;
    QTest::newRow("240 by 160") << QSize(240, 160) << 1 << false;
    QTest::newRow("1280 by 1024, scale 2") << QSize(1280, 1024) << 2 << true;
    QTest::newRow("480 by 320, scale 2") << QSize(480, 320) << 2 << false;
}

void X11PlacementTest::mainWindowFrame() {
    QFETCH(QSize, screen);
    QFETCH(int, scale);
    QFETCH(bool, reports);
    for (const char* tool : {"Xvfb", "openbox", "xwininfo", "xprop", "xmessage", "xdotool"}) {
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
    QProcessEnvironment programEnvironment = environment;
    programEnvironment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    program.Process.setProcessEnvironment(programEnvironment);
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
    const QRect area(QPoint(0, 0), screen);
    const QRect main = SettledFrame(title, display, why);
    QVERIFY2(!main.isNull(), qPrintable(why()));
    QVERIFY2(PlacedOn(main, area), qPrintable(Describe(title, main)));
    if (!reports) {
        return;
    }
    // The report windows, opened with real clicks on the main window's buttons, and
    // closed again with "Terug" (the matrix window covers the main window).
    struct TReport {
        QString Title;
        QPoint Button; // of the main window, in client coordinates at scale 1
        QPoint Back;   // "Terug" of the report window
    };
    for (const TReport& report : {TReport{"Speler matrix", {288, 116}, {597, 440}},
                                  TReport{"Ranglijst", {288, 180}, {562, 417}}}) {
        Click(title, report.Button * scale, display);
        const QRect frame = SettledFrame(report.Title, display, why);
        QVERIFY2(!frame.isNull(), qPrintable(why()));
        QVERIFY2(PlacedOn(frame, area), qPrintable(Describe(report.Title, frame)));
        Click(report.Title, report.Back * scale, display);
        QTRY_VERIFY_WITH_TIMEOUT(FrameOf(report.Title, display).isNull(), Patience);
    }
}

QTEST_GUILESS_MAIN(X11PlacementTest)
#include "x11placement_test.moc"
