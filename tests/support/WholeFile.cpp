// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files through the C++ streams.
#include "WholeFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

std::optional<TBytes> ReadWholeFile(const std::string& path) {
    // A folder opens as a stream that reads nothing; it is no file to read.
    std::error_code failed;
    if (!std::filesystem::is_regular_file(path, failed)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    TBytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteWholeFile(const std::string& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out.good();
}
