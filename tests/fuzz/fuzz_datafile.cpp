// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: arbitrary bytes as "qordata.dat", taken through open, load, save and
// close. A file of a whole record or more comes back as its first 5,792 bytes; a
// shorter one is refused with "Read beyond end of file" and left as it was. Names come
// back from the screen unchanged. Nothing crashes, no memory and no file handle is left
// behind, no temporary file stays.
#include "qordeclar.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace qordeclar;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "datafile: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

std::vector<std::uint8_t> ReadWholeFile() {
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(DataFileName, O_RDONLY);
    Check(fd >= 0, "the data file is gone");
    std::uint8_t buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        Check(n >= 0, "reading the data file back failed");
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

void WriteWholeFile(const std::uint8_t* data, std::size_t size) {
    ::unlink(DataFileName);
    const int fd = ::open(DataFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Check(fd >= 0, "cannot create the input file");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        Check(n > 0, "cannot write the input file");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

constexpr const char* BackupFolder = "qordata-backups";

// The folder holds the data file and nothing else: a save leaves no temporary file. A
// save that cut a longer file kept it whole as the one backup, which goes before the
// next input.
void CheckFolderHoldsOnlyTheDataFile(const std::uint8_t* data, std::size_t size) {
    const bool cut = size > static_cast<std::size_t>(RecordSize);
    DIR* dir = ::opendir(".");
    Check(dir != nullptr, "cannot list the working folder");
    bool backupSeen = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (cut && name == BackupFolder) {
            backupSeen = true;
        } else if (name != "." && name != ".." && name != DataFileName) {
            std::fprintf(stderr, "datafile: stray file %s\n", name.c_str());
            std::abort();
        }
    }
    ::closedir(dir);
    Check(backupSeen == cut, "a cut file has no backup");
    if (!cut) {
        return;
    }
    DIR* backups = ::opendir(BackupFolder);
    Check(backups != nullptr, "cannot list the backups");
    int kept = 0;
    while (const dirent* entry = ::readdir(backups)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = std::string(BackupFolder) + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY);
        Check(fd >= 0, "cannot open the backup");
        std::vector<std::uint8_t> bytes(size + 1);
        std::size_t got = 0;
        for (ssize_t n; (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;) {
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        Check(got == size && std::equal(data, data + size, bytes.begin()),
              "the backup is not the file as it was");
        Check(::unlink(path.c_str()) == 0, "cannot remove the backup");
        ++kept;
    }
    ::closedir(backups);
    Check(kept == 1, "not one backup of the cut file");
    Check(::rmdir(BackupFolder) == 0, "cannot remove the backup folder");
}

// The lowest free descriptor: it rises when an operation leaks a handle.
int LowestFreeDescriptor() {
    const int fd = ::dup(0);
    ::close(fd);
    return fd;
}

std::int32_t LittleEndianAt(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// The accessors read the image as the file format lays it out.
void CheckAccessors(const TLeagueRecord& record, const std::uint8_t* image) {
    for (int p = 1; p <= MaxPlayers; ++p) {
        const std::uint8_t* slot = image + TLeagueRecord::NameSlotSize * (p - 1);
        const std::size_t length = std::min<std::size_t>(slot[0], MaxNameLength);
        Check(record.Name(p) == std::string(reinterpret_cast<const char*>(slot + 1), length),
              "a name does not read as its slot");
        for (int o = 1; o <= MaxPlayers; ++o)
            for (int g = 1; g <= GamesPerPair; ++g)
                Check(record.Result(p, o, g) ==
                          LittleEndianAt(image + TLeagueRecord::ResultOffset(p, o, g)),
                      "a result does not read as its four bytes");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every input is a file in a private folder; in memory when the machine has one.
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string folder = std::string(base) + "/velkor-fuzz-datafile-XXXXXX";
    Check(::mkdtemp(folder.data()) != nullptr, "cannot make a working folder");
    Check(::chdir(folder.c_str()) == 0, "cannot enter the working folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int freeBefore = LowestFreeDescriptor();
    WriteWholeFile(data, size);
    {
        TLeague league;
        const TLeagueRecord initial = league.LeagueRecord;
        OpenDataFile(league);
        Check(league.Storage.DataFile.IsOpen(), "an existing file did not open");
        Check(league.LeagueRecord == initial, "opening an existing file changed the record");

        if (size < static_cast<std::size_t>(RecordSize)) {
            bool refused = false;
            try {
                LoadRecord(league);
            } catch (const EIOError& e) {
                refused = e.Code() == 100 && std::strcmp(e.what(), "Read beyond end of file") == 0;
            }
            Check(refused, "a short file was not refused with code 100");
            Check(league.LeagueRecord == initial, "a short read changed the record");
            Check(!league.Storage.HoldsLeague, "a short read counts as a loaded league");
            Check(league.Storage.DataFile.IsOpen(), "a failed read closed the file");
            SaveRecord(league);
            const std::vector<std::uint8_t> after = ReadWholeFile();
            Check(after.size() == size && std::equal(after.begin(), after.end(), data),
                  "a file that was never read was overwritten");
        } else {
            LoadRecord(league);
            Check(league.Storage.HoldsLeague, "a whole record does not count as loaded");
            Check(std::equal(league.LeagueRecord.image().begin(), league.LeagueRecord.image().end(),
                             data),
                  "the record is not the file's first 5,792 bytes");
            CheckAccessors(league.LeagueRecord, data);
            // Showing a player puts his name on screen and stores it back from there:
            // whatever bytes it holds, that changes nothing.
            for (int p = 1; p <= MaxPlayers; ++p) {
                const std::string name = league.LeagueRecord.Name(p);
                const std::string back = UnicodeToWin1252(Win1252ToUnicode(name));
                Check(back == name, "a name does not come back from the screen");
                league.LeagueRecord.SetName(p, back);
            }
            Check(!league.HasUnsavedChanges(), "storing the shown names changed the record");
            SaveRecord(league);
            const std::vector<std::uint8_t> after = ReadWholeFile();
            Check(after.size() == static_cast<std::size_t>(RecordSize),
                  "the saved file is not 5,792 bytes");
            Check(std::equal(after.begin(), after.end(), data),
                  "the saved file differs from what was loaded");
        }
        if (league.Storage.DataFile.IsOpen())
            CloseDataFile(league);
        Check(!league.Storage.DataFile.IsOpen(), "the file is still open after closing");
        CheckFolderHoldsOnlyTheDataFile(data, size);
    }
    Check(LowestFreeDescriptor() == freeBefore, "a file handle was left open");
    return 0;
}
