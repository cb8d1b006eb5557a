// SPDX-License-Identifier: GPL-3.0-or-later
// The run's one ending: saving and closing once, or ending without a save.
#include "runend.h"

#include "fileio.h"
#include "qordeclar.h"

#include <cerrno>
#include <string>

namespace qordeclar {

void SaveAndEnd(TLeague& league) {
    if (league.Storage.Ended) {
        return;
    }
    SaveRecord(league);
    CloseDataFile(league);
    league.Storage.Ended = true;
}

void EndWithoutSaving(TLeague& league) {
    league.Storage.Ended = true;
    // Closing a descriptor loses nothing of the file; the league stays as last saved.
    league.Storage.DataFile.Fd.Reset();
}

TOutsideEnd EndFromOutside(TLeague& league, std::FILE* errors) {
    if (league.Storage.Ended) {
        return TOutsideEnd::AlreadyEnded;
    }
    try {
        SaveAndEnd(league);
        return TOutsideEnd::Saved;
    } catch (const EIOError& error) {
        EndWithoutSaving(league);
        ReportNotSaved(error, errors);
        return TOutsideEnd::SaveFailed;
    }
}

void ReportNotSaved(const std::exception& error, std::FILE* errors) {
    std::string message = error.what();
    if (!message.empty() && message.back() > '.') {
        message += '.';
    }
    std::fprintf(errors, "%s: de competitie is niet opgeslagen: %s\n",
                 program_invocation_short_name, message.c_str());
    std::fflush(errors);
}

} // namespace qordeclar
