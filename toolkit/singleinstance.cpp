// SPDX-License-Identifier: GPL-3.0-or-later
// The channel of a later start: one line with the request, one line "ok" in answer.
#include "singleinstance.h"

#include "application.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Long enough for a copy that is busy with a box or a print; short enough that a copy
// that does not answer only delays the error box a little.
constexpr int AnswerWait = 5000;
constexpr qint64 MaxRequest = 64;
const QByteArray Taken = "ok\n";

} // namespace

QString TSingleInstance::ChannelPath(const QString& key) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat folder {};
    if (!runtime.startsWith('/') || ::stat(runtime.constData(), &folder) != 0 ||
        !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid() ||
        (folder.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return {};
    }
    return QString::fromLocal8Bit(runtime) + QLatin1Char('/') + key;
}

bool TSingleInstance::Ask(const QString& path, const QByteArray& request) {
    if (path.isEmpty()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(AnswerWait)) {
        return false;
    }
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(AnswerWait)) {
        return false;
    }
    while (!socket.canReadLine() && socket.bytesAvailable() < MaxRequest) {
        if (!socket.waitForReadyRead(AnswerWait)) {
            return false;
        }
    }
    return socket.readLine(MaxRequest) == Taken;
}

TSingleInstance::TSingleInstance(QObject* parent)
    : QObject(parent), Server_(new QLocalServer(this)) {
    connect(Server_, &QLocalServer::newConnection, this, &TSingleInstance::TakeConnection);
}

bool TSingleInstance::Listen(const QString& path, bool replaceStale) {
    if (path.isEmpty()) {
        return false;
    }
    // Asked first, since Qt's listen may put its socket in place of one that is in use.
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) == 0) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(AnswerWait) || !replaceStale) {
            return false;
        }
        QLocalServer::removeServer(path);
    }
    return Server_->listen(path);
}

void TSingleInstance::TakeConnection() {
    while (QLocalSocket* socket = Server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= MaxRequest) {
                    socket->abort();
                }
                return;
            }
            const QByteArray request = socket->readLine(MaxRequest).trimmed();
            socket->write(Taken);
            socket->flush();
            socket->disconnectFromServer();
            if (OnRequest) {
                Dispatch([this, request] { OnRequest(request); });
            }
        });
    }
}
