// SPDX-License-Identifier: GPL-3.0-or-later
// The league data: the record of names and results as its 5,792-byte file image,
// the text conversions, the data file "qordata.dat" and the standings with their
// ranking order. Plain C++ and POSIX only, so that it builds and is tested without
// a display.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qordeclar {

// ---------------------------------------------------------------------------
// Sizes and result codes

inline constexpr int MaxPlayers = 15;
inline constexpr int GamesPerPair = 6;
inline constexpr int MaxNameLength = 25;
inline constexpr int RecordSize = 5792;

using ResultCode = std::int32_t;
inline constexpr ResultCode Lost = 0;
inline constexpr ResultCode Drawn = 1;
inline constexpr ResultCode Won = 3;
inline constexpr ResultCode NotPlayed = 9;

// Game g of p against o is game MirrorGame(g) of o against p: the game in which
// p had White is one in which o had Black.
constexpr int MirrorGame(int g) {
    return g <= 3 ? g + 3 : g - 3;
}

// The code o holds for a game in which p holds `code`; only the four codes the
// program writes have a mirror (0 and 3 swap, 1 and 9 stay).
constexpr ResultCode MirrorCode(ResultCode code) {
    return code == Lost ? Won : code == Won ? Lost : code;
}

// ---------------------------------------------------------------------------
// The record, held as its file image so that a save writes back byte for byte
// what a load read: filler and the bytes beyond each name's length included.

class TLeagueRecord {
public:
    using Image = std::array<std::uint8_t, RecordSize>;

    static constexpr int NameSlotSize = 1 + MaxNameLength;
    static constexpr int ResultsOffset = 392;

    // Byte offset of Results[p][o][g] in the image (p, o 1..15, g 1..6).
    static constexpr int ResultOffset(int p, int o, int g) {
        return ResultsOffset + ((p - 1) * MaxPlayers + (o - 1)) * GamesPerPair * 4 + (g - 1) * 4;
    }

    // Every byte 0: fifteen empty names and every result code 0.
    TLeagueRecord() = default;

    // Names[p] as its Windows-1252 bytes; a length byte above 25 reads as 25.
    std::string Name(int p) const;
    // Stores the first 25 bytes of `name` as Names[p]. Only the length byte and the
    // name's own characters are written; the bytes beyond keep what they held. A name
    // equal to the stored one writes nothing, not even a clamped length byte.
    void SetName(int p, std::string_view name);

    // Results[p][o][g], a signed 32-bit little-endian code on every host.
    ResultCode Result(int p, int o, int g) const;
    void SetResult(int p, int o, int g, ResultCode code);

    const Image& image() const { return Image_; }
    Image& image() { return Image_; }

    friend bool operator==(const TLeagueRecord&, const TLeagueRecord&) = default;

private:
    Image Image_{};
};

// ---------------------------------------------------------------------------
// Text conversions. Texts are single-byte strings; none of these fails.

// The signed 32-bit value of a decimal ("+12", "-7", "007") or hexadecimal ("$1F",
// "x1f", "0X1F") text after leading blanks; 0 for every text that is not one.
std::int32_t TextToInt(std::string_view text);
// Decimal text without leading zeros or blanks.
std::string IntToText(std::int32_t value);
// IntToText, padded with leading blanks to at least 2 or 4 characters.
std::string IntToText2(std::int32_t value);
std::string IntToText4(std::int32_t value);

// Names are Windows-1252 bytes. Exact in both directions for all 256 byte values:
// the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the control characters of the same number. A code point Windows-1252 cannot hold
// becomes '?'.
std::u32string Win1252ToUnicode(std::string_view bytes);
std::string UnicodeToWin1252(std::u32string_view text);

// ---------------------------------------------------------------------------
// Standings

// One column of the ranking: 15 texts indexed by row 1 to 15 (index 0 unused).
// Storing a text keeps at most MaxLength characters of it.
struct TRankColumn {
    std::size_t MaxLength;
    std::array<std::string, MaxPlayers + 1> Entries{};

    const std::string& operator[](int row) const { return Entries[row]; }
    void Store(int row, std::string_view text) {
        Entries[row] = std::string(text.substr(0, MaxLength));
    }
};

struct TRankingTable {
    TRankColumn RankName{MaxNameLength};
    TRankColumn RankGames{2};
    TRankColumn RankWhite{2};
    TRankColumn RankBlack{2};
    TRankColumn RankWon{2};
    TRankColumn RankDrawn{2};
    TRankColumn RankLost{2};
    TRankColumn RankPoints{3}; // room for 100 to 252 points
    TRankColumn RankAverage{15};
    // The player whose standings each row holds: row p is player p until SortRanking
    // moves the rows, and it carries these along, so a row's player is known even where
    // names repeat.
    std::array<int, MaxPlayers + 1> RankPlayer = [] {
        std::array<int, MaxPlayers + 1> players{};
        for (int p = 0; p <= MaxPlayers; ++p) {
            players[p] = p;
        }
        return players;
    }();
};

// ---------------------------------------------------------------------------
// The data file

inline constexpr const char* DataFileName = "qordata.dat";

// The error every failing file operation raises: the Windows-numbered code and the
// message that goes with it ("File access denied", "I/O error 1117", ...).
class EIOError : public std::runtime_error {
public:
    explicit EIOError(int code);
    // The code's message followed by what the user can do about it: "File access denied.
    // REASON".
    EIOError(int code, const std::string& reason);
    // A failure after the whole new image went into the file, told in words of its own.
    EIOError(int code, const std::string& message, bool fileHoldsNewLeague);
    int Code() const { return Code_; }
    // Whether the file holds the new league all the same (its flush failed, so a power
    // cut may still take it): ending without a save then keeps that one, not the last.
    bool FileHoldsNewLeague() const { return FileHoldsNewLeague_; }
    static std::string MessageFor(int code);
    // The code for a POSIX errno: the Windows number of the same failure, 1117 (a
    // device I/O error) for EIO and for every errno without a Windows counterpart.
    static int CodeForErrno(int err);

private:
    int Code_;
    bool FileHoldsNewLeague_ = false;
};

// The handle through which the operations reach the file: open or closed.
class TDataFile {
public:
    TDataFile() = default;
    ~TDataFile();
    TDataFile(const TDataFile&) = delete;
    TDataFile& operator=(const TDataFile&) = delete;

    bool IsOpen() const { return Fd >= 0; }
    int Fd = -1;

    // Which file "qordata.dat" named at the last load or save, and whether through a
    // symbolic link: a save follows only that same link to that same file, and writes in
    // place into no other file than that one.
    bool Known = false;
    bool ThroughLink = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;

    // The league folder, through which this program holds the league's lock for the run;
    // -1 while it holds none.
    int LockFd = -1;

    // Where the league folder (the working directory) was at the first open, or when the
    // user was last told that it had moved; empty until the first open.
    std::string FolderPath;
};

// ---------------------------------------------------------------------------
// The state of the league data, created once by start-up and shared by reference.

struct TLeague {
    TLeague(); // the record starts as the initialised record: empty names, NotPlayed

    TLeagueRecord LeagueRecord;
    std::int32_t SelectedPlayer = 0;
    TRankingTable RankingTable;
    TDataFile DataFile;

    // True once a load succeeded or a new league was initialised. Until then a save
    // leaves the file alone, so a league the program never read is never overwritten.
    bool HoldsLeague = false;
    // The image last loaded from or saved to the file; the initialised record at start.
    TLeagueRecord::Image StoredImage{};

    // Whether the record holds names or results typed since the last load or save.
    bool HasUnsavedChanges() const;

    // The run has ended (see runend.h): whatever way of ending comes later adds nothing.
    bool Ended = false;

    // Told once per run, after a save that replaced the file but could keep no backup of
    // what it held, why not; the save itself succeeded.
    std::function<void(const std::string& message)> BackupFailed;
    bool BackupFailureTold = false;

    // What the user is told after an open or a save that succeeded and did something the
    // user did not ask for: a league taken from a name in other capitals, the folder found
    // elsewhere than where it was. Each once, when it happens.
    std::function<void(const std::string& message)> Notice;
};

// Each raises EIOError on failure.
// Opens "qordata.dat" in the working directory; creates a new league there when there is
// no such file.
void OpenDataFile(TLeague& league);
// Replaces the record with the file's image; a failed or short read leaves it unchanged.
void LoadRecord(TLeague& league);
// Replaces the file with the record's image so that a failure or a crash leaves the old
// file whole; does nothing while no league is held.
void SaveRecord(TLeague& league);
// Closes DataFile; 103 when it is not open while a league is held.
void CloseDataFile(TLeague& league);
// Empties every name's length byte, sets every result to NotPlayed, holds the league
// as new and saves.
void InitialiseRecord(TLeague& league);
// Sets every result to NotPlayed, leaves the names, and saves.
void ClearResults(TLeague& league);

// One program at a time per league: takes the lock on the league folder, the working
// directory, for the run, whether "qordata.dat" is there yet or not and whatever later
// takes its place. Held when this program has it; HeldElsewhere when another program
// holds it, in which case nothing was read or written; Unavailable where the file system
// or the folder takes no lock, and the program goes on without one.
enum class ELeagueLock { Held, HeldElsewhere, Unavailable };
ELeagueLock LockLeague(TLeague& league);
// The error box text for a league that another program holds.
inline constexpr const char* LeagueHeldElsewhereMessage =
    "Deze competitie is al geopend in een ander venster";

// A league file as a reader that never writes it finds it: opened for reading only and
// without any lock, so that it can be read while velkor holds the league open.
struct TLeagueFileContent {
    TLeagueRecord LeagueRecord;
    std::uint64_t FileSize = 0; // more than RecordSize: only the first RecordSize bytes count
};
// Reads the first RecordSize bytes of `path`. Raises EIOError with the errno's code when
// the file cannot be opened or read, 5 for anything but a regular file (a folder, a
// named pipe, a device) and 100 when the file is shorter than RecordSize.
TLeagueFileContent ReadLeagueFile(const std::string& path);

void CalculateStandings(TLeague& league);
void SortRanking(TRankColumn& RankAverage, TRankColumn& RankGames, TRankColumn& RankWhite,
                 TRankColumn& RankBlack, TRankColumn& RankWon, TRankColumn& RankDrawn,
                 TRankColumn& RankLost, TRankColumn& RankPoints, TRankColumn& RankName,
                 std::int32_t lo, std::int32_t hi);
// SortRanking over rows 1 to 15 of the league's table.
void SortRanking(TLeague& league);

// ---------------------------------------------------------------------------
// Result entry

// The result scan: every data cell of the main grid, rows 1 to 15 but the selected
// player s's own, stores the pair (Results[r][s][c], Results[s][r][MirrorGame(c)]) its
// text stands for: empty or one blank -> not played; a text TextToInt reads as 0, 1 or
// 3 -> that code and its mirror (any text that is no number counts as 0); any other
// number stores nothing. `cellText(c, r)` gives the cell's Windows-1252 text.
void ScanResultTexts(TLeagueRecord& record, int s,
                     const std::function<std::string(int c, int r)>& cellText);

} // namespace qordeclar
