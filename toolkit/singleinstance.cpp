// SPDX-License-Identifier: GPL-3.0-or-later
// The channel of a later start: one line with the request, one line "ok" in answer, on a
// Unix socket of the C library's that Qt's event loop watches. Qt's own local sockets
// come with Qt Network, whose loading (with Kerberos and libproxy behind it) cost every
// start 3.3 M instructions and 1.7 MiB before the first window.
#include "singleinstance.h"

#include "application.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Long enough for a copy that is busy with a box or a print; short enough that a copy
// that does not answer only delays the error box a little.
constexpr int AnswerWaitSeconds = 5;
constexpr qsizetype MaxRequest = 64;
const QByteArray Taken = "ok\n";

// False for a path too long for a socket's address.
bool Address(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || std::size_t(name.size()) >= sizeof address.sun_path) {
        return false;
    }
    address = {};
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path);
    return true;
}

// A connected socket, or -1. Connecting and every later send and receive give up after
// the answer's wait.
int Connect(const QString& path) {
    sockaddr_un address{};
    if (!Address(path, address)) {
        return -1;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return -1;
    }
    const timeval wait{AnswerWaitSeconds, 0};
    if (::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0 ||
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0 ||
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

bool SendAll(int socket, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.constData() + sent, std::size_t(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += n;
    }
    return true;
}

// The request and its answer on a connected socket.
bool Exchange(int socket, const QByteArray& request) {
    if (!SendAll(socket, request + '\n')) {
        return false;
    }
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < MaxRequest) {
        char bytes[MaxRequest];
        const ssize_t n = ::recv(socket, bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        answer.append(bytes, n);
    }
    return answer == Taken;
}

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
    const int socket = Connect(path);
    if (socket < 0) {
        return false;
    }
    const bool taken = Exchange(socket, request);
    ::close(socket);
    return taken;
}

TSingleInstance::TSingleInstance(QObject* parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance() {
    for (const int socket : Connections_) {
        ::close(socket);
    }
    if (Server_ >= 0) {
        ::close(Server_);
        ::unlink(QFile::encodeName(Path_).constData());
    }
}

bool TSingleInstance::Listen(const QString& path, bool replaceStale) {
    sockaddr_un address{};
    if (Server_ >= 0 || !Address(path, address)) {
        return false;
    }
    // A channel where a copy answers a connection is in use; bind below never replaces
    // a name, so a copy that starts listening meanwhile keeps its own.
    struct stat entry {};
    if (::lstat(address.sun_path, &entry) == 0) {
        const int probe = Connect(path);
        if (probe >= 0) {
            ::close(probe);
            return false;
        }
        if (!replaceStale || !S_ISSOCK(entry.st_mode) || ::unlink(address.sun_path) != 0) {
            return false;
        }
    }
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (server < 0) {
        return false;
    }
    if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server, 8) != 0) {
        ::close(server);
        return false;
    }
    Server_ = server;
    Path_ = path;
    auto* notifier = new QSocketNotifier(Server_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TSingleInstance::TakeConnections);
    return true;
}

void TSingleInstance::TakeConnections() {
    for (;;) {
        const int socket = ::accept4(Server_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        Connections_.push_back(socket);
        auto* notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        auto received = std::make_shared<QByteArray>();
        connect(notifier, &QSocketNotifier::activated, this,
                [this, socket, notifier, received] { ReadRequest(socket, *notifier, *received); });
    }
}

void TSingleInstance::ReadRequest(int socket, QSocketNotifier& notifier, QByteArray& received) {
    char bytes[MaxRequest];
    const ssize_t n = ::recv(socket, bytes, sizeof bytes, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
    }
    if (n > 0) {
        received.append(bytes, n);
    }
    const qsizetype end = received.indexOf('\n');
    if (end < 0 && n > 0 && received.size() < MaxRequest) {
        return;
    }
    // A line, or a connection that ended or sent too much without one: done with it.
    notifier.setEnabled(false);
    notifier.deleteLater();
    Connections_.erase(std::find(Connections_.begin(), Connections_.end(), socket));
    if (end < 0) {
        ::close(socket);
        return;
    }
    const QByteArray request = received.left(end).trimmed();
    ::send(socket, Taken.constData(), std::size_t(Taken.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(socket);
    if (OnRequest) {
        Dispatch([this, request] { OnRequest(request); });
    }
}
