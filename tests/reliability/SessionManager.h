// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop session manager of the test's own, speaking XSMP through libSM as the
// desktop's does: clients find it through SESSION_MANAGER, register, and are asked to
// save themselves at the session's end, with or without leave to ask their user.
// One client at a time is all the tests need.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <vector>

// libSM's and libICE's handles; their headers define names that clash with Qt's.
struct _IceConn;
struct _IceListenObj;
struct _SmsConn;

class TSessionManager {
public:
    TSessionManager();
    ~TSessionManager();
    TSessionManager(const TSessionManager&) = delete;
    TSessionManager& operator=(const TSessionManager&) = delete;

    // Empty when the manager could not listen; else why not.
    QString Failure() const { return Failure_; }
    // The value of SESSION_MANAGER for the clients.
    QByteArray Address() const { return Address_; }

    // Handles what has arrived, waiting up to `ms` for it.
    void Pump(int ms);
    // Pumps until `done` holds or `ms` have passed; whether it holds.
    bool PumpUntil(const std::function<bool()>& done, int ms);

    bool Registered() const { return Client_ != nullptr && Registered_; }
    // The session ends: SaveYourself with shutdown, both kinds of save, and leave to ask
    // the user about errors only (as a logout does) or not at all.
    void EndSession(bool mayAskUser);
    void Die();

    // What the client answered.
    bool SaveDone = false;
    bool SaveSucceeded = false;
    bool InteractionAsked = false;
    bool ShutdownCancelled = false;
    // The client's properties by name; a CARD8 property as its one byte.
    std::map<QByteArray, QByteArray> Properties;
    // The restart hint the client set (RestartStyleHint, whose first byte is the value),
    // and the one that asks never to be started again.
    int RestartHint() const; // -1 when none was set
    static const int RestartNever;

    // Called by libSM for a new client.
    void Accept(_SmsConn* client, unsigned long* mask, void* callbacks);

private:
    void HandleConnection(_IceConn* connection);

    QString Failure_;
    QByteArray Address_;
    int ListenCount_ = 0;
    _IceListenObj** Listen_ = nullptr;
    std::vector<_IceConn*> Connections_;
    _SmsConn* Client_ = nullptr;
    bool Registered_ = false;
};
