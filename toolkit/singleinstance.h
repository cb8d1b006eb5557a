// SPDX-License-Identifier: GPL-3.0-or-later
// The channel through which a later start of the program hands its request to the copy
// that is already running on the same document, so that it can come forward instead of
// starting twice. A local socket in the user's own $XDG_RUNTIME_DIR: a folder only the
// user may enter, so no other user can reach the channel or put one of their own in its
// place. Whether a copy holds the document is not decided here (the caller's lock says
// so); this only carries the request.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

#include <vector>

class QSocketNotifier;

class TSingleInstance : public QObject {
public:
    // Where the copy that works on the document `key` (a file name's worth of letters,
    // digits and dashes) listens for this user; empty where $XDG_RUNTIME_DIR is not a
    // folder of this user's that only this user may enter.
    static QString ChannelPath(const QString& key);

    // Hands `request` to the copy listening at `path` and waits for it to take it: true
    // once it has, false when no copy listens there or none answers in time.
    static bool Ask(const QString& path, const QByteArray& request);

    explicit TSingleInstance(QObject* parent = nullptr);
    // Stops listening and removes the channel.
    ~TSingleInstance() override;

    // Listens at `path`. A channel where another copy listens is left to it; one left
    // behind by a copy that has ended is replaced with `replaceStale` only (the caller
    // knows it has ended, since it holds the document's lock). False when this one does
    // not listen.
    bool Listen(const QString& path, bool replaceStale);

    // Runs through Dispatch for each request taken, after its sender was answered.
    std::function<void(const QByteArray& request)> OnRequest;

private:
    void TakeConnections();
    void ReadRequest(int socket, QSocketNotifier& notifier, QByteArray& received);

    int Server_ = -1;
    QString Path_;
    std::vector<int> Connections_; // accepted, their request not read yet
};
