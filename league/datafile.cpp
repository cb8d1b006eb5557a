// The six operations on "qordata.dat": open, load, save, close, and the two resets
// of the record that save at once.
#include "fileio.h"
#include "qordeclar.h"

#include <cerrno>
#include <fcntl.h>

namespace qordeclar {

namespace {

constexpr int ReadBeyondEnd = 100;
constexpr int FileNotOpen = 103;

void SetAllResults(TLeagueRecord& record, ResultCode code) {
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                record.SetResult(p, o, g, code);
            }
        }
    }
}

// Opens the existing file for reading and writing into DataFile, closing what it held.
// Returns the errno of a failed open, DataFile then closed.
int OpenExisting(TDataFile& file) {
    fileio::Close(file.Fd);
    file.Fd = fileio::Open(DataFileName, O_RDWR);
    return file.Fd < 0 ? errno : 0;
}

} // namespace

TDataFile::~TDataFile() {
    fileio::Close(Fd);
}

void OpenDataFile(TLeague& league) {
    const int err = OpenExisting(league.DataFile);
    if (err == ENOENT) {
        InitialiseRecord(league);
    } else if (err != 0) {
        // The file is there but out of reach: leave it and the record as they are.
        fileio::RaiseErrno(err);
    }
}

void LoadRecord(TLeague& league) {
    if (const int err = OpenExisting(league.DataFile); err != 0) {
        fileio::RaiseErrno(err);
    }
    // Into a buffer first: a short or failed read leaves the record as it was.
    TLeagueRecord::Image buffer;
    if (fileio::ReadFromStart(league.DataFile.Fd, buffer.data(), buffer.size()) < buffer.size()) {
        throw EIOError(ReadBeyondEnd);
    }
    league.LeagueRecord.image() = buffer;
    league.StoredImage = buffer;
    league.HoldsLeague = true;
}

void SaveRecord(TLeague& league) {
    // A league never read must not replace a file the user may still recover.
    if (!league.HoldsLeague) {
        return;
    }
    fileio::Close(league.DataFile.Fd);
    fileio::TReplacement replacement = fileio::BeginReplacement(DataFileName);
    const TLeagueRecord::Image& image = league.LeagueRecord.image();
    try {
        league.DataFile.Fd = fileio::CommitReplacement(replacement, image.data(), image.size());
    } catch (const EIOError&) {
        // As after a failed write in place, DataFile stays open: on the old file, which
        // the failed save left whole.
        OpenExisting(league.DataFile);
        throw;
    }
    league.StoredImage = image;
}

void CloseDataFile(TLeague& league) {
    // Without a league nothing was saved, and the program must still be able to end.
    if (!league.DataFile.IsOpen() && league.HoldsLeague) {
        throw EIOError(FileNotOpen);
    }
    fileio::Close(league.DataFile.Fd);
}

void InitialiseRecord(TLeague& league) {
    auto& image = league.LeagueRecord.image();
    for (int p = 1; p <= MaxPlayers; ++p) {
        // Only the length byte: the characters of the old name stay behind it.
        image[(p - 1) * TLeagueRecord::NameSlotSize] = 0;
    }
    SetAllResults(league.LeagueRecord, NotPlayed);
    // A new league, with nothing on disk to lose.
    league.HoldsLeague = true;
    SaveRecord(league);
}

void ClearResults(TLeague& league) {
    SetAllResults(league.LeagueRecord, NotPlayed);
    SaveRecord(league);
}

} // namespace qordeclar
