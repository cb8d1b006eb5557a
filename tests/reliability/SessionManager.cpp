// SPDX-License-Identifier: GPL-3.0-or-later
// The session manager: ICE listening and accepting, and the XSMP callbacks.
#include "SessionManager.h"

#include <QElapsedTimer>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

// Test clients on this machine, with no ICE authority file: any host may connect.
Bool AnyHost(char*) {
    return True;
}

// libSM calls this while Pump handles a new connection's messages. `data` is the `this` that the
// constructor gave to SmsInitialize, and returning 1 accepts the client. No client is refused, so
// the failure reason in the last argument stays unset.
Status NewClient(SmsConn client, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks,
                 char**) {
    static_cast<TSessionManager*>(data)->Accept(client, mask, callbacks);
    return 1;
}

} // namespace

TSessionManager::TSessionManager() {
    // A client that goes away is no reason for the test to end, as libICE's default
    // handler would have it.
    IceSetIOErrorHandler([](IceConn) {});
    char error[256] = "";
    // libSM keeps `this` as its manager data and hands it back for each new client, so the object
    // must stay at the same address while clients can connect.
    if (!SmsInitialize("velkor-test", "1.0", NewClient, this, AnyHost, sizeof error, error)) {
        Failure_ = QStringLiteral("SmsInitialize: %1").arg(QString::fromLocal8Bit(error));
        return;
    }
    if (!IceListenForConnections(&ListenCount_, &Listen_, sizeof error, error) ||
        ListenCount_ == 0) {
        Failure_ = QStringLiteral("IceListenForConnections: %1").arg(QString::fromLocal8Bit(error));
        return;
    }
    // AnyHost above answers for the session protocol. ICE asks separately when a connection is set
    // up, for each listening socket.
    for (int i = 0; i < ListenCount_; ++i) {
        IceSetHostBasedAuthProc(Listen_[i], AnyHost);
    }
    // libICE allocates the list of addresses. The QByteArray takes its own copy, so the list is
    // freed here.
    char* ids = IceComposeNetworkIdList(ListenCount_, Listen_);
    Address_ = ids;
    std::free(ids);
}

TSessionManager::~TSessionManager() {
    // SmsCleanUp frees only the session-level handle. The ICE connection beneath it stays open
    // until the loop below closes it.
    if (Client_) {
        SmsCleanUp(Client_);
    }
    for (IceConn connection : Connections_) {
        // Without negotiation the close takes effect at once, rather than waiting for the other
        // side to agree.
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
    }
    if (Listen_) {
        IceFreeListenObjs(ListenCount_, Listen_);
    }
}

const int TSessionManager::RestartNever = SmRestartNever;

// -1 stands for both an unset and an empty property, because 0 is itself a valid hint
// (SmRestartIfRunning). A client that set the single byte 3 yields 3, which equals RestartNever.
int TSessionManager::RestartHint() const {
    const auto at = Properties.find(SmRestartStyleHint);
    return at == Properties.end() || at->second.isEmpty() ? -1 : at->second.front();
}

void TSessionManager::Accept(SmsConn client, unsigned long* mask, void* callbackData) {
    auto* self = this;
    auto* callbacks = static_cast<SmsCallbacks*>(callbackData);
    Client_ = client;
    // Cleared first, so that the callbacks below that ignore their manager data can leave it null.
    std::memset(callbacks, 0, sizeof *callbacks);
    // Any previous id is dropped and a fresh one issued, so a returning client is registered like
    // a new one. Both id strings belong to the manager and are freed here.
    callbacks->register_client.callback = [](SmsConn conn, SmPointer d, char* previous) -> Status {
        auto* manager = static_cast<TSessionManager*>(d);
        std::free(previous);
        char* id = SmsGenerateClientID(conn);
        SmsRegisterClientReply(conn, id);
        std::free(id);
        manager->Registered_ = true;
        return 1;
    };
    callbacks->register_client.manager_data = self;
    // Leave to interact is granted at once; with one client there is no queue to keep.
    callbacks->interact_request.callback = [](SmsConn conn, SmPointer d, int) {
        static_cast<TSessionManager*>(d)->InteractionAsked = true;
        SmsInteract(conn);
    };
    callbacks->interact_request.manager_data = self;
    callbacks->interact_done.callback = [](SmsConn, SmPointer d, Bool cancel) {
        static_cast<TSessionManager*>(d)->ShutdownCancelled = cancel;
    };
    callbacks->interact_done.manager_data = self;
    callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {
    };
    callbacks->save_yourself_phase2_request.callback = [](SmsConn conn, SmPointer) {
        SmsSaveYourselfPhase2(conn);
    };
    // SaveDone is set for a failed save too, so wait for SaveDone first and then read
    // SaveSucceeded.
    callbacks->save_yourself_done.callback = [](SmsConn, SmPointer d, Bool success) {
        auto* manager = static_cast<TSessionManager*>(d);
        manager->SaveDone = true;
        manager->SaveSucceeded = success;
    };
    callbacks->save_yourself_done.manager_data = self;
    callbacks->close_connection.callback = [](SmsConn conn, SmPointer d, int count,
                                              char** reasons) {
        auto* manager = static_cast<TSessionManager*>(d);
        SmFreeReasons(count, reasons);
        // A later client may already have replaced this one in Client_. Clearing it for the
        // current client keeps the destructor from cleaning up the same handle twice.
        if (manager->Client_ == conn) {
            manager->Client_ = nullptr;
        }
        SmsCleanUp(conn);
    };
    callbacks->close_connection.manager_data = self;
    callbacks->set_properties.callback = [](SmsConn, SmPointer d, int count, SmProp** props) {
        auto* manager = static_cast<TSessionManager*>(d);
        for (int i = 0; i < count; ++i) {
            QByteArray value;
            // A property's values are joined without separators: "a" and "-b" are stored as "a-b".
            // Setting a property again replaces its old value.
            for (int v = 0; v < props[i]->num_vals; ++v) {
                value += QByteArray(static_cast<const char*>(props[i]->vals[v].value),
                                    props[i]->vals[v].length);
            }
            manager->Properties[props[i]->name] = value;
            SmFreeProperty(props[i]);
        }
        std::free(props);
    };
    callbacks->set_properties.manager_data = self;
    callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char** names) {
        for (int i = 0; i < count; ++i) {
            std::free(names[i]);
        }
        std::free(names);
    };
    // The reply is always an empty list, whatever Properties holds.
    callbacks->get_properties.callback = [](SmsConn conn, SmPointer) {
        SmsReturnProperties(conn, 0, nullptr);
    };
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
}

void TSessionManager::Pump(int ms) {
    std::vector<pollfd> fds;
    for (int i = 0; i < ListenCount_; ++i) {
        fds.push_back({IceGetListenConnectionNumber(Listen_[i]), POLLIN, 0});
    }
    for (IceConn connection : Connections_) {
        fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
    }
    // A timeout and a failed or interrupted poll end alike, with nothing handled; PumpUntil simply
    // tries again.
    if (::poll(fds.data(), fds.size(), ms) <= 0) {
        return;
    }
    for (int i = 0; i < ListenCount_; ++i) {
        if (fds[static_cast<std::size_t>(i)].revents & POLLIN) {
            IceAcceptStatus status;
            if (IceConn connection = IceAcceptConnection(Listen_[i], &status)) {
                // The new connection has no entry in `fds`, so it is handled right away.
                Connections_.push_back(connection);
                // The connection's set-up continues in the messages that follow.
                HandleConnection(connection);
            }
        }
    }
    for (std::size_t k = static_cast<std::size_t>(ListenCount_); k < fds.size(); ++k) {
        if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
            HandleConnection(Connections_[k - static_cast<std::size_t>(ListenCount_)]);
        }
    }
}

void TSessionManager::HandleConnection(IceConn connection) {
    if (IceConnectionStatus(connection) == IceConnectPending) {
        // Each call blocks until a message arrives, so the set-up runs to its end here, whatever
        // time Pump was given.
        while (IceConnectionStatus(connection) == IceConnectPending) {
            IceProcessMessages(connection, nullptr, nullptr);
        }
        return;
    }
    if (IceProcessMessages(connection, nullptr, nullptr) == IceProcessMessagesIOError) {
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
        Connections_.erase(std::find(Connections_.begin(), Connections_.end(), connection));
    }
}

// `done` is tested before the clock, so what the last Pump brought in still counts. Time is
// checked between slices of up to 50 ms: with `ms` at 120 and nothing arriving, it gives up after
// about 150.
bool TSessionManager::PumpUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) {
            return false;
        }
        Pump(50);
    }
    return true;
}

// Needs a registered client. The old answers are cleared before the request goes out, so whatever
// is set afterwards belongs to this round; Properties are kept.
void TSessionManager::EndSession(bool mayAskUser) {
    SaveDone = false;
    SaveSucceeded = false;
    InteractionAsked = false;
    ShutdownCancelled = false;
    SmsSaveYourself(Client_, SmSaveBoth, True,
                    mayAskUser ? SmInteractStyleErrors : SmInteractStyleNone, False);
}

// Needs a connected client. Registered() turns false only once a later Pump has handled the
// client's closing message.
void TSessionManager::Die() {
    SmsDie(Client_);
}
