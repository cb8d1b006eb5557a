// SPDX-License-Identifier: GPL-3.0-or-later
// The league record as its 5,792-byte file image: the sizes, the result codes and their
// mirrors, and the names and results read from and written into the image.
#pragma once

#include <array>
#include <cstdint>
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

} // namespace qordeclar
