// SPDX-License-Identifier: GPL-2.0-or-later
// Where the program stands on this system: its version, the folders its data is looked
// for in, and where the window's pictures go. The game names its own files (the stage
// file, the page); the kit only knows the folders, as the XDG base directories set them.
#include "console/core/core.h"

#include <cstdlib>
#include <filesystem>

#ifndef ZANDROVIA_VERSION
#define ZANDROVIA_VERSION "unknown"
#endif
#ifndef ZANDROVIA_DATA_DIR
#define ZANDROVIA_DATA_DIR "/usr/local/share/zandrovia"
#endif

namespace zandrovia {

const char* const PROGRAM_VERSION = ZANDROVIA_VERSION;

std::string dataOption;
std::string shotsOption;

namespace {

// An XDG variable: unset or empty counts as unset, and only absolute paths count at all.
std::string xdgVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : std::string();
}

std::string home() {
    const char* value = std::getenv("HOME");
    return value && *value ? std::string(value) : std::string();
}

// $NAME, or ~/FALLBACK; "" when neither can be had.
std::string userFolder(const char* name, const char* fallback) {
    std::string folder = xdgVariable(name);
    if (!folder.empty()) return folder;
    return home().empty() ? std::string() : home() + "/" + fallback;
}

}  // namespace

std::string configFolder() {
    std::string folder = userFolder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? folder : folder + "/zandrovia";
}

std::string stateFolder() {
    std::string folder = userFolder("XDG_STATE_HOME", ".local/state");
    return folder.empty() ? folder : folder + "/zandrovia";
}

std::vector<std::string> dataFolders() {
    if (!dataOption.empty()) return {dataOption};
    std::vector<std::string> folders = {"."};
    auto add = [&](const std::string& folder) {
        for (const std::string& known : folders)
            if (known == folder) return;
        folders.push_back(folder);
    };
    if (std::string user = userFolder("XDG_DATA_HOME", ".local/share"); !user.empty()) add(user + "/zandrovia");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    for (std::size_t from = 0; from <= list.size();) {
        std::size_t colon = std::min(list.find(':', from), list.size());
        std::string dir = list.substr(from, colon - from);
        if (!dir.empty() && dir[0] == '/') add(dir + "/zandrovia");
        from = colon + 1;
    }
    add(ZANDROVIA_DATA_DIR);
    return folders;
}

std::string picturesFolder() {
    if (!shotsOption.empty()) return shotsOption;
    std::string pictures = userFolder("XDG_PICTURES_DIR", "Pictures");
    return pictures.empty() ? std::string(".") : pictures + "/zandrovia";
}

std::string keyNamed(std::string_view name) {
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127) return std::string(name);
    return namedKeyText(std::string(name));
}

}  // namespace zandrovia
