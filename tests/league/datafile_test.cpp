// SPDX-License-Identifier: GPL-3.0-or-later
// The data file in ordinary use: first start, byte-for-byte load and save, odd file
// sizes, the two resets, links, permission bits and leftovers of killed saves.
#include "LeagueFolder.h"
#include "filesizelimit.h"
#include "qordeclar.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qordeclar;
using leaguetest::Bytes;
using leaguetest::Exists;
using leaguetest::ImageBytes;
using leaguetest::ReadBytes;
using leaguetest::TempFiles;
using leaguetest::WriteBytes;

using DataFileTest = leaguetest::LeagueFolder;

// Sets every byte of the name slots and the filler, leaving the codes as they are.
void FillNameBytes(TLeagueRecord& record, std::uint8_t value) {
    // The range up to ResultsOffset includes the length byte at the start of each slot, so the
    // value given here becomes a length as well as text.
    std::fill_n(record.image().begin(), TLeagueRecord::ResultsOffset, value);
}

// With no file present, OpenDataFile both writes the first image and puts it into the record, so
// the league is held without a LoadRecord. Loading afterwards must change nothing.
TEST_F(DataFileTest, FirstStartCreatesTheInitialisedFile) {
    TLeague league;
    OpenDataFile(league);
    EXPECT_EQ(ReadBytes(DataFileName), FirstStartImage());
    EXPECT_TRUE(league.Storage.DataFile.IsOpen());
    EXPECT_TRUE(league.Storage.HoldsLeague);
    EXPECT_EQ(ImageBytes(league.LeagueRecord), FirstStartImage());
    EXPECT_FALSE(league.HasUnsavedChanges());
    EXPECT_TRUE(TempFiles().empty());

    LoadRecord(league);
    EXPECT_EQ(ImageBytes(league.LeagueRecord), FirstStartImage());
    EXPECT_TRUE(league.Storage.DataFile.IsOpen());
}

TEST_F(DataFileTest, SaveWritesBackWhatLoadReadByteForByte) {
    const Bytes stored = ImageBytes(PatternedLeague(3));
    WriteBytes(DataFileName, stored);
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    EXPECT_EQ(ImageBytes(league.LeagueRecord), stored);
    // The codes are kept as they are stored, negative or large, and not brought into some range by
    // the load.
    EXPECT_EQ(league.LeagueRecord.Result(3, 4, 2), -4);
    EXPECT_EQ(league.LeagueRecord.Result(15, 15, 6), 123459);
    EXPECT_TRUE(league.Storage.HoldsLeague);
    EXPECT_FALSE(league.HasUnsavedChanges());

    // With the old file still there the comparison below would pass even if the save wrote
    // nothing. It also shows that a save creates the file anew when its name has vanished.
    std::filesystem::remove(DataFileName);
    SaveRecord(league);
    EXPECT_EQ(ReadBytes(DataFileName), stored);
    EXPECT_TRUE(league.Storage.DataFile.IsOpen());
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(DataFileTest, SaveAfterEditingStoresTheEditAndClearsUnsavedChanges) {
    TLeague league;
    OpenDataFile(league);
    league.LeagueRecord.SetName(2, "Bram");
    league.LeagueRecord.SetResult(2, 5, 1, Won);
    league.LeagueRecord.SetResult(5, 2, 4, Lost);
    EXPECT_TRUE(league.HasUnsavedChanges());
    SaveRecord(league);
    EXPECT_FALSE(league.HasUnsavedChanges());

    // A second league with its own storage reads the file, so the comparison goes by what was
    // stored and not by what the first one holds in memory.
    TLeague reader;
    OpenDataFile(reader);
    LoadRecord(reader);
    EXPECT_EQ(reader.LeagueRecord, league.LeagueRecord);
    EXPECT_EQ(reader.LeagueRecord.Name(2), "Bram");
}

// The record is not edited between load and save, so the save must cut off the 1000 extra bytes
// even though nothing in the league has changed.
TEST_F(DataFileTest, LongerFileLoadsItsFirstImageAndTheNextSaveCutsIt) {
    Bytes stored = ImageBytes(PatternedLeague(5));
    Bytes longer = stored;
    longer.insert(longer.end(), 1000, 0xEE);
    WriteBytes(DataFileName, longer);
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    EXPECT_EQ(ImageBytes(league.LeagueRecord), stored);
    SaveRecord(league);
    EXPECT_EQ(ReadBytes(DataFileName), stored);
}

class ShortFileTest : public leaguetest::LeagueFolder,
                      public ::testing::WithParamInterface<std::size_t> {};

// The size is judged by the load, not by the open. A failed load keeps the typed name and leaves
// HoldsLeague false, and in that state SaveRecord returns without an error and leaves the file as
// it is. That is what keeps a damaged file from being replaced by a record that never came from
// it.
TEST_P(ShortFileTest, OpensButReadsBeyondEndAndIsNeverOverwritten) {
    const Bytes shortFile(GetParam(), 0x41);
    WriteBytes(DataFileName, shortFile);
    TLeague league;
    league.LeagueRecord.SetName(1, "typed");
    const TLeagueRecord typed = league.LeagueRecord;

    OpenDataFile(league);
    EXPECT_TRUE(league.Storage.DataFile.IsOpen());
    EXPECT_EQ(ReadBytes(DataFileName), shortFile) << "no new file may be created";
    try {
        LoadRecord(league);
        FAIL() << "a short file loaded";
    } catch (const EIOError& e) {
        EXPECT_EQ(e.Code(), 100);
        EXPECT_STREQ(e.what(), "Read beyond end of file");
    }
    EXPECT_TRUE(league.Storage.DataFile.IsOpen());
    EXPECT_EQ(league.LeagueRecord, typed);
    EXPECT_FALSE(league.Storage.HoldsLeague);

    // The closing steps of the program: nothing is written over the damaged file.
    SaveRecord(league);
    CloseDataFile(league);
    EXPECT_FALSE(league.Storage.DataFile.IsOpen());
    EXPECT_EQ(ReadBytes(DataFileName), shortFile);
    EXPECT_TRUE(TempFiles().empty());
}

// Size 0 counts as a short file and not as a missing one: an empty file does not begin a new
// league.
INSTANTIATE_TEST_SUITE_P(Sizes, ShortFileTest, ::testing::Values(0u, 1u, 5791u));

// ClearResults writes the file itself, without a SaveRecord. The expected image is that of a first
// start with the whole name area laid over it, so bytes behind the end of a name must survive too.
TEST_F(DataFileTest, ClearResultsKeepsEveryNameByteAndWritesNotPlayed) {
    TLeagueRecord record = PatternedLeague(7);
    WriteBytes(DataFileName, ImageBytes(record));
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    ClearResults(league);

    Bytes expected = FirstStartImage();
    std::copy_n(record.image().begin(), TLeagueRecord::ResultsOffset, expected.begin());
    EXPECT_EQ(ReadBytes(DataFileName), expected);
    EXPECT_EQ(ImageBytes(league.LeagueRecord), expected);
}

TEST_F(DataFileTest, InitialiseRecordZeroesOnlyTheLengthBytes) {
    TLeagueRecord record = PatternedLeague(2);
    // Every byte before the results becomes 'n', so that any byte the reset touches besides the
    // length bytes shows up in the comparison.
    FillNameBytes(record, 'n');
    WriteBytes(DataFileName, ImageBytes(record));
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    InitialiseRecord(league);

    Bytes expected = FirstStartImage();
    std::fill_n(expected.begin(), TLeagueRecord::ResultsOffset, 'n');
    for (int p = 0; p < MaxPlayers; ++p) {
        // Slots count from 0 here while Name counts from 1, so player 1 has its length byte at
        // offset 0 and player 2 at NameSlotSize. The 'n' bytes behind it stay, yet the name reads
        // as empty because its length is 0.
        expected[p * TLeagueRecord::NameSlotSize] = 0;
    }
    EXPECT_EQ(ReadBytes(DataFileName), expected);
    for (int p = 1; p <= MaxPlayers; ++p) {
        EXPECT_EQ(league.LeagueRecord.Name(p), "");
    }
}

// The second open comes once before and once after a load; neither may raise an error, close the
// file or rewrite it.
TEST_F(DataFileTest, OpenWhileOpenSucceedsAndLeavesItOpen) {
    TLeague league;
    OpenDataFile(league);
    OpenDataFile(league);
    EXPECT_TRUE(league.Storage.DataFile.IsOpen());
    LoadRecord(league);
    OpenDataFile(league);
    EXPECT_TRUE(league.Storage.DataFile.IsOpen());
    EXPECT_EQ(ReadBytes(DataFileName), FirstStartImage());
}

// Opening an existing file reads nothing into the record; that is left to LoadRecord. Until then
// HoldsLeague stays false, unlike after a first start, where the open itself supplies the league.
TEST_F(DataFileTest, OpenOfAnExistingFileLeavesRecordAndFileAlone) {
    const Bytes stored = ImageBytes(PatternedLeague(4));
    WriteBytes(DataFileName, stored);
    TLeague league;
    league.LeagueRecord.SetName(3, "typed");
    const TLeagueRecord typed = league.LeagueRecord;
    OpenDataFile(league);
    EXPECT_EQ(league.LeagueRecord, typed);
    EXPECT_FALSE(league.Storage.HoldsLeague);
    EXPECT_EQ(ReadBytes(DataFileName), stored);
}

// The league folder is held from the first open on, and every later look for the name goes
// there: whatever the working directory is by then, even one with a folder in the name's
// place, is not asked.
TEST_F(DataFileTest, SaveAndReopenGoToTheHeldLeagueFolderNotTheWorkingDirectory) {
    TLeague league;
    OpenDataFile(league);
    ASSERT_EQ(::mkdir("elsewhere", 0700), 0);
    // A folder under the league's file name is the trap: a save or open that looked in the working
    // directory would meet it and fail.
    ASSERT_EQ(::mkdir("elsewhere/qordata.dat", 0700), 0);
    ASSERT_EQ(::chdir("elsewhere"), 0);
    league.LeagueRecord.SetName(1, "Anna");
    EXPECT_NO_THROW(SaveRecord(league));
    CloseDataFile(league);
    // Emptying the name in memory means that "Anna" below can only have come from the file.
    league.LeagueRecord.SetName(1, "");
    EXPECT_NO_THROW(OpenDataFile(league));
    EXPECT_NO_THROW(LoadRecord(league));
    EXPECT_EQ(league.LeagueRecord.Name(1), "Anna");
    // The checks below use relative names, so the test has to return to the league folder first.
    ASSERT_EQ(::chdir(Folder.c_str()), 0);
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(league.LeagueRecord));
    EXPECT_TRUE(std::filesystem::is_directory("elsewhere/qordata.dat"));
    EXPECT_TRUE(TempFiles().empty());
}

// Closing does not give up the league that the first open supplied. The second close therefore
// finds a league held but no file open, and raises 103, while a fresh TLeague closes without
// complaint.
TEST_F(DataFileTest, CloseWithoutAnOpenFileIsAnErrorOnlyWhileALeagueIsHeld) {
    TLeague league;
    EXPECT_NO_THROW(CloseDataFile(league));

    OpenDataFile(league);
    CloseDataFile(league);
    EXPECT_FALSE(league.Storage.DataFile.IsOpen());
    try {
        CloseDataFile(league);
        FAIL() << "closing a closed file succeeded";
    } catch (const EIOError& e) {
        EXPECT_EQ(e.Code(), 103);
        EXPECT_STREQ(e.what(), "I/O error 103");
    }
}

TEST_F(DataFileTest, LoadOfAVanishedFileIsFileNotFound) {
    TLeague league;
    OpenDataFile(league);
    league.LeagueRecord.SetName(1, "typed");
    const TLeagueRecord typed = league.LeagueRecord;
    // The file is still open at this point, and an open descriptor would go on reading a removed
    // file. The error shows that LoadRecord looks for the name again. Unlike after a short file,
    // nothing is open afterwards, but the typed record is kept.
    std::filesystem::remove(DataFileName);
    try {
        LoadRecord(league);
        FAIL() << "loading a missing file succeeded";
    } catch (const EIOError& e) {
        EXPECT_EQ(e.Code(), 2);
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_FALSE(league.Storage.DataFile.IsOpen());
    EXPECT_EQ(league.LeagueRecord, typed);
}

TEST_F(DataFileTest, SaveKeepsThePermissionBits) {
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    // Others may read but the group may not, a mode that a newly created file would hardly get by
    // itself, so the save must carry it over from the old file.
    ASSERT_EQ(::chmod(DataFileName, 0604), 0);
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    league.LeagueRecord.SetName(1, "Cor");
    SaveRecord(league);
    struct stat status {};
    ASSERT_EQ(::stat(DataFileName, &status), 0);
    // The mask drops the file type, which st_mode holds together with the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0604u);
}

// The name leads over two links to the file. A rename onto the name itself would put a plain file
// in the link's place and leave the real league old, so the save has to replace the last target
// and keep both links.
TEST_F(DataFileTest, SaveThroughALinkReplacesTheFileItPointsTo) {
    std::filesystem::create_directory("store");
    WriteBytes("store/league.bin", ImageBytes(PatternedLeague(1)));
    std::filesystem::create_symlink("store/league.bin", "hop");
    std::filesystem::create_symlink("hop", DataFileName);
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    league.LeagueRecord.SetName(9, "via link");
    SaveRecord(league);

    EXPECT_TRUE(std::filesystem::is_symlink(DataFileName));
    EXPECT_TRUE(std::filesystem::is_symlink("hop"));
    EXPECT_EQ(ReadBytes("store/league.bin"), ImageBytes(league.LeagueRecord));
    // Exactly one entry means that the save left neither a temporary file nor anything else beside
    // the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("store"), {}), 1);
    EXPECT_TRUE(TempFiles().empty());
}

// A link whose target is missing counts as a first start: the new league is created where the link
// leads, and the link stays a link.
TEST_F(DataFileTest, FirstStartThroughADanglingLinkCreatesTheTarget) {
    std::filesystem::create_directory("store");
    std::filesystem::create_symlink(std::filesystem::absolute("store/new.dat"), DataFileName);
    TLeague league;
    OpenDataFile(league);
    EXPECT_TRUE(std::filesystem::is_symlink(DataFileName));
    EXPECT_EQ(ReadBytes("store/new.dat"), FirstStartImage());
    EXPECT_TRUE(league.Storage.DataFile.IsOpen());
}

// A first start whose save fails (here a file-size limit) leaves no empty file where the
// link leads: the next start begins a new league there instead of reading a short file.
TEST_F(DataFileTest, FailedFirstStartThroughADanglingLinkLeavesNoFileBehind) {
    std::filesystem::create_directory("store");
    std::filesystem::create_symlink(std::filesystem::absolute("store/new.dat"), DataFileName);
    // The limit is set in a child process because a lowered hard limit cannot be raised again
    // without privileges, and it would hinder the writes of the parent below.
    const std::string failed = leaguetest::RunForked([] {
        // A write beyond the limit raises SIGXFSZ, which ends a process by default. With the
        // signal ignored the write fails with an error instead, and that can reach the catch below
        // as an EIOError.
        IgnoreFileSizeSignal();
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TLeague league;
        try {
            OpenDataFile(league);
            return std::string("opened");
        } catch (const EIOError& e) {
            return std::string(e.what());
        }
    });
    EXPECT_EQ(failed, "Disk full");
    EXPECT_FALSE(Exists("store/new.dat"));
    EXPECT_TRUE(TempFiles().empty());

    // The parent has no such limit, so this start must succeed and find the name still free.
    TLeague league;
    OpenDataFile(league);
    EXPECT_EQ(ReadBytes("store/new.dat"), FirstStartImage());
}

// Only the file may be created through a link, not the folder it lies in. The error is 3 and not
// the 2 of a missing file.
TEST_F(DataFileTest, DanglingLinkIntoAMissingFolderIsAnInvalidFilename) {
    std::filesystem::create_symlink("absent/new.dat", DataFileName);
    TLeague league;
    try {
        OpenDataFile(league);
        FAIL() << "a file was created in a missing folder";
    } catch (const EIOError& e) {
        EXPECT_EQ(e.Code(), 3);
        EXPECT_STREQ(e.what(), "Invalid filename");
    }
    EXPECT_FALSE(league.Storage.DataFile.IsOpen());
    EXPECT_FALSE(Exists("absent"));
    EXPECT_TRUE(TempFiles().empty());
}

// The link points to itself, so resolving it never reaches a file. It must not pass for a missing
// file, which would begin a new league; the open raises an error instead.
TEST_F(DataFileTest, LinkThatLoopsIsADeviceError) {
    std::filesystem::create_symlink(DataFileName, DataFileName);
    TLeague league;
    try {
        OpenDataFile(league);
        FAIL() << "a looping link opened";
    } catch (const EIOError& e) {
        EXPECT_EQ(e.Code(), 1117);
        EXPECT_STREQ(e.what(), "I/O error 1117");
    }
    EXPECT_FALSE(league.Storage.DataFile.IsOpen());
}

} // namespace
