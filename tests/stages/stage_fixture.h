// SPDX-License-Identifier: GPL-2.0-or-later
// A scratch directory that is the current directory for one test, and stage lines.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zandrovia {

// The current directory belongs to the whole process, so objects of this type must be destroyed in
// the reverse order of their making. The initialiser of previous runs before the constructor body
// and so still sees the old directory.
struct ScratchDirectory {
    std::filesystem::path path;
    std::filesystem::path previous = std::filesystem::current_path();

    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandrovia-stages-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer.
        path = mkdtemp(pattern.data());
        std::filesystem::current_path(path);
    }
    ~ScratchDirectory() {
        // Step out first, so that the directory being removed is no longer the current one.
        std::filesystem::current_path(previous);
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    void write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before write returns.
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    std::vector<std::string> names() const {  // the entries with their sizes, sorted
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            std::error_code error;
            // Anything but a regular file counts as size 0: a subdirectory "a" is listed as "a:0".
            auto size = entry.is_regular_file() ? std::filesystem::file_size(entry.path(), error) : 0;
            result.push_back(entry.path().filename().string() + ":" + std::to_string(size));
        }
        std::sort(result.begin(), result.end());
        return result;
    }
};

inline std::string stageOf(char fill, std::size_t length = 7000) { return std::string(length, fill); }

}  // namespace zandrovia
