// SPDX-License-Identifier: GPL-3.0-or-later
// The channel of a later start: only in a runtime folder of the user's own that nobody
// else may enter; a request handed over and answered; nobody listening; a channel left
// by a copy that ended replaced only when the caller says it may be, never one in use.
#include "singleinstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void channelOnlyInAPrivateRuntimeFolder_data();
    void channelOnlyInAPrivateRuntimeFolder();
    void requestHandedOverAndAnswered();
    void nobodyListening();
    void aChannelInUseIsLeftToItsOwner();
    void aChannelLeftBehindIsReplacedWhenAllowed();

private:
    std::optional<QTemporaryDir> Runtime;
};

void SingleInstanceTest::init() {
    Runtime.emplace();
    QVERIFY(Runtime->isValid());
    QCOMPARE(::chmod(Runtime->path().toLocal8Bit().constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", Runtime->path().toLocal8Bit());
}

void SingleInstanceTest::cleanup() {
    qunsetenv("XDG_RUNTIME_DIR");
    Runtime.reset();
}

void SingleInstanceTest::channelOnlyInAPrivateRuntimeFolder_data() {
    QTest::addColumn<QString>("folder"); // "" for the private one
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("channel");
    QTest::newRow("private") << "" << 0700 << true;
    QTest::newRow("group may enter") << "" << 0750 << false;
    QTest::newRow("all may enter") << "" << 0755 << false;
    QTest::newRow("not set") << "unset" << 0700 << false;
    QTest::newRow("relative") << "run" << 0700 << false;
    QTest::newRow("missing") << "/nonexistent/run" << 0700 << false;
}

void SingleInstanceTest::channelOnlyInAPrivateRuntimeFolder() {
    QFETCH(QString, folder);
    QFETCH(int, mode);
    QFETCH(bool, channel);
    QCOMPARE(::chmod(Runtime->path().toLocal8Bit().constData(), mode_t(mode)), 0);
    if (folder == "unset") {
        qunsetenv("XDG_RUNTIME_DIR");
    } else if (!folder.isEmpty()) {
        qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
    }
    const QString path = TSingleInstance::ChannelPath(QStringLiteral("velkor-1-2"));
    QCOMPARE(!path.isEmpty(), channel);
    if (channel) {
        QCOMPARE(path, Runtime->path() + "/velkor-1-2");
    }
}

void SingleInstanceTest::requestHandedOverAndAnswered() {
    const QString path = TSingleInstance::ChannelPath(QStringLiteral("velkor-1-2"));
    TSingleInstance first;
    QByteArrayList taken;
    first.OnRequest = [&taken](const QByteArray& request) { taken << request; };
    QVERIFY(first.Listen(path, true));
    // The asking side blocks, as a second start does before it has an event loop; the
    // listening side answers from its own, so it runs in a thread of its own here.
    bool answered = false;
    std::thread second([&] { answered = TSingleInstance::Ask(path, "history"); });
    QTRY_COMPARE(taken, QByteArrayList{"history"});
    second.join();
    QVERIFY(answered);
}

void SingleInstanceTest::nobodyListening() {
    const QString path = TSingleInstance::ChannelPath(QStringLiteral("velkor-1-2"));
    QVERIFY(!TSingleInstance::Ask(path, "raise"));
    QVERIFY(!TSingleInstance::Ask(QString(), "raise"));
}

void SingleInstanceTest::aChannelInUseIsLeftToItsOwner() {
    const QString path = TSingleInstance::ChannelPath(QStringLiteral("velkor-1-2"));
    QLocalServer owner;
    QVERIFY(owner.listen(path));
    TSingleInstance other;
    QVERIFY(!other.Listen(path, false));
    QVERIFY(!other.Listen(path, true));
    QVERIFY(owner.isListening());
    QLocalSocket probe;
    probe.connectToServer(path);
    QVERIFY(probe.waitForConnected(1000));
    QTRY_VERIFY(owner.hasPendingConnections());
}

void SingleInstanceTest::aChannelLeftBehindIsReplacedWhenAllowed() {
    const QString path = TSingleInstance::ChannelPath(QStringLiteral("velkor-1-2"));
    // A copy that ended without removing its channel: the socket stays, nobody listens.
    const int ended = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(ended >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::copy(name.begin(), name.end(), address.sun_path);
    QCOMPARE(::bind(ended, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(ended);
    QVERIFY(QFile::exists(path));
    QVERIFY(!TSingleInstance::Ask(path, "raise"));
    TSingleInstance next;
    QVERIFY(!next.Listen(path, false));
    QVERIFY(next.Listen(path, true));
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "singleinstance_test.moc"
