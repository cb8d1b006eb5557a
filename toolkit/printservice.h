// SPDX-License-Identifier: GPL-3.0-or-later
// TPrintService: the system's print service (CUPS) as the print procedure needs it, on a
// connection of its own on which every wait is bounded: finding the default destination
// as CUPS resolves it for this user (the scheduler's default, or the user's choice in
// ~/.cups/lpoptions, with the options set there), its current paper, and handing one PDF
// document over as a job with those options. While a wait lasts, `idle` runs every
// 50 ms, so that the windows can be kept painted.
//
// libcups is opened at the first print rather than linked: linked, it would load some
// twenty libraries (TLS, Kerberos, Avahi) before the first window shows.
#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>

#include <functional>

struct cups_dest_s;
struct _http_s;

struct TPaper {
    QPageSize Size;
    QMarginsF Margins; // of the printable area, in millimetres
};

class TPrintService {
public:
    // The bounds on a wait for the service.
    static constexpr int LookupMilliseconds = 5000;    // for the whole lookup
    static constexpr int HandOverMilliseconds = 30000; // for each step of the hand-over

    explicit TPrintService(std::function<void()> idle);
    ~TPrintService();
    TPrintService(const TPrintService&) = delete;
    TPrintService& operator=(const TPrintService&) = delete;

    // Finds the default destination; false when there is none, the service cannot be
    // reached, or the lookup does not end within its bound.
    bool FindDefault();
    // Whether the destination found accepts jobs.
    bool TakesJobs() const;
    // The destination's current paper with its printable area; A4 without margins when
    // the destination names none that is known.
    TPaper Paper();
    // Hands `pdf` over as one job with the destination's options; false when the service
    // refuses it or makes no progress within the bound.
    bool Submit(const QByteArray& pdf);

private:
    static int Waiting(_http_s* http, void* service);
    void StartWait(int milliseconds);

    std::function<void()> Idle_;
    _http_s* Http_ = nullptr;
    cups_dest_s* Dest_ = nullptr;
    qint64 WaitStart_ = 0;
    int WaitBound_ = 0;
};
