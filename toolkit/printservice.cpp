// SPDX-License-Identifier: GPL-3.0-or-later
// The print service through libcups, opened at run time (linked, libcups and the libraries
// it brings cost every start 9.7 M instructions, 3.6 ms and 3.3 MiB before the first
// frame, for a print the user may never make), on one connection with a timeout
// callback: libcups calls it whenever a second passes without an answer or without room
// to write, and gives up the request when it returns 0. (libcups also waits up to a
// second for a "100 Continue" before each request's body, without the callback.)
#include "printservice.h"

#include "dynamicsymbol.h"

#include <QDateTime>
#include <QSizeF>
#include <QStringList>

#include <cups/cups.h>
#include <cups/pwg.h>

#include <cstring>
#include <sys/socket.h>

namespace {

constexpr double WaitStepSeconds = 1.0;

struct TCups {
    decltype(&cupsSetServer) SetServer = nullptr;
    decltype(&cupsServer) Server = nullptr;
    decltype(&ippPort) Port = nullptr;
    decltype(&cupsEncryption) Encryption = nullptr;
    decltype(&httpConnect2) Connect = nullptr;
    decltype(&httpSetTimeout) SetTimeout = nullptr;
    decltype(&httpClose) Close = nullptr;
    decltype(&cupsGetNamedDest) GetNamedDest = nullptr;
    decltype(&cupsGetOption) GetOption = nullptr;
    decltype(&cupsFreeDests) FreeDests = nullptr;
    decltype(&cupsCopyDestInfo) CopyDestInfo = nullptr;
    decltype(&cupsFreeDestInfo) FreeDestInfo = nullptr;
    decltype(&cupsGetDestMediaByName) GetDestMediaByName = nullptr;
    decltype(&cupsFindDestDefault) FindDestDefault = nullptr;
    decltype(&ippGetString) GetString = nullptr;
    decltype(&pwgMediaForPWG) MediaForPwg = nullptr;
    decltype(&pwgMediaForLegacy) MediaForLegacy = nullptr;
    decltype(&pwgMediaForPPD) MediaForPpd = nullptr;
    decltype(&cupsCreateDestJob) CreateDestJob = nullptr;
    decltype(&cupsStartDocument) StartDocument = nullptr;
    decltype(&cupsWriteRequestData) WriteRequestData = nullptr;
    decltype(&cupsFinishDocument) FinishDocument = nullptr;
};

// Null when libcups cannot be opened or lacks a function; then nothing can be printed.
const TCups* Cups() {
    static const TCups* cups = []() -> const TCups* {
        static TCups found;
        void* library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            return nullptr;
        }
        const bool complete =
            ResolveSymbol(library, "cupsSetServer", found.SetServer) &&
            ResolveSymbol(library, "cupsServer", found.Server) &&
            ResolveSymbol(library, "ippPort", found.Port) &&
            ResolveSymbol(library, "cupsEncryption", found.Encryption) &&
            ResolveSymbol(library, "httpConnect2", found.Connect) &&
            ResolveSymbol(library, "httpSetTimeout", found.SetTimeout) &&
            ResolveSymbol(library, "httpClose", found.Close) &&
            ResolveSymbol(library, "cupsGetNamedDest", found.GetNamedDest) &&
            ResolveSymbol(library, "cupsGetOption", found.GetOption) &&
            ResolveSymbol(library, "cupsFreeDests", found.FreeDests) &&
            ResolveSymbol(library, "cupsCopyDestInfo", found.CopyDestInfo) &&
            ResolveSymbol(library, "cupsFreeDestInfo", found.FreeDestInfo) &&
            ResolveSymbol(library, "cupsGetDestMediaByName", found.GetDestMediaByName) &&
            ResolveSymbol(library, "cupsFindDestDefault", found.FindDestDefault) &&
            ResolveSymbol(library, "ippGetString", found.GetString) &&
            ResolveSymbol(library, "pwgMediaForPWG", found.MediaForPwg) &&
            ResolveSymbol(library, "pwgMediaForLegacy", found.MediaForLegacy) &&
            ResolveSymbol(library, "pwgMediaForPPD", found.MediaForPpd) &&
            ResolveSymbol(library, "cupsCreateDestJob", found.CreateDestJob) &&
            ResolveSymbol(library, "cupsStartDocument", found.StartDocument) &&
            ResolveSymbol(library, "cupsWriteRequestData", found.WriteRequestData) &&
            ResolveSymbol(library, "cupsFinishDocument", found.FinishDocument);
        return complete ? &found : nullptr;
    }();
    return cups;
}

// A media name as lpoptions, a PPD or IPP write it ("Letter", "na_letter_8.5x11in",
// "A4,Tray1"): the first part that names a known size.
const pwg_media_t* MediaNamed(const TCups& cups, const char* media) {
    if (!media) {
        return nullptr;
    }
    for (const QString& part : QString::fromUtf8(media).split(u',', Qt::SkipEmptyParts)) {
        const QByteArray name = part.trimmed().toUtf8();
        if (const pwg_media_t* found = cups.MediaForPwg(name.constData())) {
            return found;
        }
        if (const pwg_media_t* found = cups.MediaForLegacy(name.constData())) {
            return found;
        }
        if (const pwg_media_t* found = cups.MediaForPpd(name.constData())) {
            return found;
        }
    }
    return nullptr;
}

QPageSize PageSizeOf(int width, int length) {
    // Hundredths of millimetres; a size Qt knows by name keeps it.
    return QPageSize(QSizeF(width / 100.0, length / 100.0), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
}

QMarginsF MarginsOf(const cups_size_t& size) {
    return QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
}

} // namespace

TPrintService::TPrintService()
    : WaitStart_(QDateTime::currentMSecsSinceEpoch()), WaitBound_(LookupMilliseconds) {}

TPrintService::~TPrintService() {
    if (const TCups* cups = Cups()) {
        if (Info_) {
            cups->FreeDestInfo(Info_);
        }
        if (Dest_) {
            cups->FreeDests(1, Dest_);
        }
        if (Http_) {
            cups->Close(Http_);
        }
    }
}

int TPrintService::Waiting(_http_s*, void* service) {
    return static_cast<const TPrintService*>(service)->Going() ? 1 : 0;
}

bool TPrintService::Going() const {
    return !Abandoned_ && QDateTime::currentMSecsSinceEpoch() - WaitStart_ < WaitBound_;
}

bool TPrintService::Overdue(int grace) const {
    return QDateTime::currentMSecsSinceEpoch() - WaitStart_ >= WaitBound_ + grace;
}

void TPrintService::StartWait(int milliseconds) {
    WaitStart_ = QDateTime::currentMSecsSinceEpoch();
    WaitBound_ = milliseconds;
}

bool TPrintService::FindDefault() {
    const TCups* cups = Cups();
    if (!cups) {
        return false;
    }
    StartWait(LookupMilliseconds);
    // The server as this user's environment and client.conf name it now.
    cups->SetServer(nullptr);
    Http_ = cups->Connect(cups->Server(), cups->Port(), nullptr, AF_UNSPEC, cups->Encryption(), 1,
                          LookupMilliseconds, nullptr);
    if (!Http_) {
        return false;
    }
    // The same timeout is all that libcups waits for the rest of a response it has begun
    // to read, without asking the callback: at 50 ms, a scheduler pausing within a
    // response (busy, or a network's lost packet) failed the print. Below the print's
    // grace after a bound, so that a wait past its bound still ends by the callback first.
    cups->SetTimeout(Http_, WaitStepSeconds, &TPrintService::Waiting, this);
    // No name: the user's default from lpoptions, else the scheduler's; with the options
    // of lpoptions merged into the destination's own.
    Dest_ = cups->GetNamedDest(Http_, nullptr, nullptr);
    return Dest_ != nullptr;
}

bool TPrintService::TakesJobs() const {
    const TCups* cups = Cups();
    if (!cups || !Dest_) {
        return false;
    }
    const char* accepting =
        cups->GetOption("printer-is-accepting-jobs", Dest_->num_options, Dest_->options);
    return !accepting || std::strcmp(accepting, "false") != 0;
}

// The destination's capabilities, asked for once and kept for the paper and the job.
cups_dinfo_t* TPrintService::Capabilities() {
    if (!Info_) {
        Info_ = Cups()->CopyDestInfo(Http_, Dest_);
    }
    return Info_;
}

TPaper TPrintService::Paper() {
    TPaper paper{QPageSize(QPageSize::A4), QMarginsF()};
    const TCups* cups = Cups();
    if (!cups || !Dest_) {
        return paper;
    }
    StartWait(HandOverMilliseconds);
    cups_dinfo_t* info = Capabilities();
    // The user's or the queue's own choice among the destination's options; else the
    // destination's default as its capabilities give it, which for a queue with a driver
    // (a PDF printer's, say) is the driver's page size. cupsGetDestMediaDefault would
    // take US Letter there: it reads the options only.
    const char* named = cups->GetOption("media", Dest_->num_options, Dest_->options);
    if (!named && info) {
        if (ipp_attribute_t* fallback = cups->FindDestDefault(Http_, Dest_, info, "media")) {
            named = cups->GetString(fallback, 0, nullptr);
        }
    }
    const pwg_media_t* media = MediaNamed(*cups, named);
    if (!media) {
        return paper;
    }
    paper.Size = PageSizeOf(media->width, media->length);
    cups_size_t size{};
    StartWait(HandOverMilliseconds);
    if (info &&
        cups->GetDestMediaByName(Http_, Dest_, info, media->pwg, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        paper.Margins = MarginsOf(size);
    }
    return paper;
}

bool TPrintService::Submit(const QByteArray& pdf) {
    const TCups* cups = Cups();
    if (!cups || !Dest_) {
        return false;
    }
    // The destination's options (copies, orientation, paper, ... as the queue and the user
    // set them) go with the job, as the print commands of CUPS send them. The job is made
    // on the destination and capabilities found for this print: cupsCreateJob would ask
    // the scheduler for both again.
    StartWait(HandOverMilliseconds);
    if (!Going()) {
        return false;
    }
    cups_dinfo_t* info = Capabilities();
    int job = 0;
    StartWait(HandOverMilliseconds);
    if (!info || !Going() ||
        cups->CreateDestJob(Http_, Dest_, info, &job, "", Dest_->num_options, Dest_->options) >=
            IPP_STATUS_REDIRECTION_OTHER_SITE ||
        job == 0) {
        return false;
    }
    StartWait(HandOverMilliseconds);
    if (!Going() || cups->StartDocument(Http_, Dest_->name, job, "", CUPS_FORMAT_PDF, 1) !=
                        HTTP_STATUS_CONTINUE) {
        return false;
    }
    constexpr qsizetype Chunk = 32768;
    for (qsizetype at = 0; at < pdf.size(); at += Chunk) {
        StartWait(HandOverMilliseconds);
        if (!Going() ||
            cups->WriteRequestData(Http_, pdf.constData() + at,
                                   static_cast<size_t>(std::min(Chunk, pdf.size() - at))) !=
                HTTP_STATUS_CONTINUE) {
            return false;
        }
    }
    StartWait(HandOverMilliseconds);
    return Going() && cups->FinishDocument(Http_, Dest_->name) <= IPP_STATUS_OK_EVENTS_COMPLETE;
}
