// The full league of the GUI benchmarks; see sample_league.h.
#include "sample_league.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

constexpr int Players = 15;
constexpr int Games = 6;

const std::array<const char*, Players> Names = {
    "Anna de Vries", "Bram Jansen",   "Chantal Bakker", "Dirk Visser",    "Els Smit",
    "Frans Meijer",  "Greet de Boer", "Hans Mulder",    "Ingrid de Jong", "Jan Bos",
    "Karin Vos",     "Luuk Peters",   "Marja Hendriks", "Niels van Dijk", "Olga Dekker"};

int Index(int player, int opponent, int game) {
    return ((player - 1) * Players + (opponent - 1)) * Games + (game - 1);
}

} // namespace

bool WriteSampleLeague(const std::string& folder) {
    std::vector<char> image;
    for (const char* name : Names) {
        const std::string text(name);
        image.push_back(char(text.size()));
        image.insert(image.end(), text.begin(), text.end());
        image.insert(image.end(), 25 - text.size(), '\0');
    }
    image.insert(image.end(), 2, '\0');

    std::vector<std::int32_t> results(Players * Players * Games, 9);
    const int codes[] = {3, 1, 0};
    for (int p = 1; p <= Players; ++p) {
        for (int o = p + 1; o <= Players; ++o) {
            for (int g = 1; g <= Games; ++g) {
                const int code = codes[(p * 7 + o * 3 + g) % 3];
                // Game g of p is game g+3 (or g-3) of o, seen from the other colour.
                const int other = g <= 3 ? g + 3 : g - 3;
                results[Index(p, o, g)] = code;
                results[Index(o, p, other)] = code == 1 ? 1 : 3 - code;
            }
        }
    }
    for (std::int32_t code : results) {
        for (int byte = 0; byte < 4; ++byte)
            image.push_back(char((std::uint32_t(code) >> (8 * byte)) & 0xFF));
    }

    std::ofstream file(folder + "/qordata.dat", std::ios::binary | std::ios::trunc);
    file.write(image.data(), std::streamsize(image.size()));
    return bool(file) && image.size() == 5792;
}
