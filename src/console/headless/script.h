// SPDX-License-Identifier: GPL-2.0-or-later
// script.h: the headless runner's script reader, which the online client's headless
// scripts share.
//
//   std::vector<ScriptCommand> commands = readScript(options.script);
#pragma once

#include <string>
#include <vector>

namespace zandrovia {

enum class ScriptKind { Key, Down, Up, Wait, Run, Screen, Colours, Png, Time };

struct ScriptCommand {
    ScriptKind kind = ScriptKind::Key;
    std::string text;   // the key text, the awaited text (UTF-8) or the file
    double seconds = 0; // run
    int line = 0;       // where it stands in the script, for messages
};

// The commands of the script at path, one a line (# starts a comment). A script that
// cannot be read, or a line that is no command or one of the refused kinds ("WORD " +
// refusedWhy says so), stops the program: one line on standard error, status 2.
std::vector<ScriptCommand> readScript(const std::string& path, const std::vector<ScriptKind>& refused = {},
                                      const char* refusedWhy = "");

}  // namespace zandrovia
