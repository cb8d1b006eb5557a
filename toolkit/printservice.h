// SPDX-License-Identifier: GPL-3.0-or-later
// TPrintService: the system's print service (CUPS) as the print procedure needs it, on a
// connection of its own on which every wait is bounded: finding the default destination
// as CUPS resolves it for this user (the scheduler's default, or the user's choice in
// ~/.cups/lpoptions, with the options set there), its current paper, and handing one PDF
// document over as a job with those options. Each call blocks its thread until the
// service answers or the bound has passed; the print procedure calls them on a thread of
// their own (TWorkAside in workaside.h), one at a time.
//
// libcups is opened at the first print rather than linked: linked, it would load some
// twenty libraries (TLS, Kerberos, Avahi) before the first window shows.
#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>

#include <atomic>

struct cups_dest_s;
struct _cups_dinfo_s;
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

    TPrintService();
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

    // Whether the current wait has gone on past its bound by `grace` milliseconds: libcups
    // waits a little in some places without asking its callback, and a thread that cannot
    // get out of such a wait is left to end alone (see Abandon).
    bool Overdue(int grace) const;
    // From now on every wait fails within a second and every further step at once: no
    // job is handed over after the print has been given up.
    void Abandon() { Abandoned_ = true; }

private:
    static int Waiting(_http_s* http, void* service);
    void StartWait(int milliseconds);
    bool Going() const;
    // Needs the print library and a destination.
    _cups_dinfo_s* Capabilities();

    _http_s* Http_ = nullptr;
    cups_dest_s* Dest_ = nullptr;
    _cups_dinfo_s* Info_ = nullptr;
    std::atomic<qint64> WaitStart_{0};
    std::atomic<int> WaitBound_{0};
    std::atomic<bool> Abandoned_{false};
};
