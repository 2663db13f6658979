// SPDX-License-Identifier: GPL-2.0-or-later
// zandrovia-server: the rooms of zandrovia --serve as a program of its own, without the
// game, a display or sound. Each room is a run of the zandrovia beside it (--game PATH
// names another).
#include "launch/command_line.h"

#include "computers/computer_options.h"
#include "console/core/core.h"
#include "net/common/net.h"

#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    using namespace zandrovia;
    readCommandLine(argc, argv, true, {COMPUTER_OPTIONS});  // the rooms' computers, passed on to them
    if (netOptions.serve.empty()) usageError("zandrovia-server needs --serve [HOST:]PORT");
    if (std::string error = checkNetOptions(); !error.empty()) usageError(error);
    if (netOptions.game.empty()) {
        std::error_code ec;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        netOptions.game = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / "zandrovia";
    }
    runServer();
}
