// SPDX-License-Identifier: GPL-2.0-or-later
// The mirror of a room (--join URL) as a row of the table of backends: it runs the
// client, which shows the room on the display chosen beside it (terminal, --window) or
// plays --headless --script against it.
#include "net/common/net.h"

#include <string>

namespace zandrovia {

namespace {

// clang-format off
const OptionRow MIRROR_OPTIONS[] = {
    {.name = "join", .value = "URL",
     .help = "play the room ws://HOST:PORT/CODE here (/new: a new room); with\n"
             "--window in a window, with --headless --script FILE from a script",
     .take = [](const char* value) { return setNetOption("join", value); }},
    {.name = "watch", .help = "with --join: watch, whatever seats are free",
     .take = [](const char*) { return setNetOption("watch", nullptr); }},
    {.name = "name", .value = "NAME",
     .help = "with --join: the name the others see (at most 16 characters)",
     .take = [](const char* value) { return setNetOption("name", value); }},
    {.name = "public", .help = "with --join URL/new: the server's lobby lists the new room",
     .take = [](const char*) { return setNetOption("public", nullptr); }},
#ifndef __EMSCRIPTEN__
    {.name = "insecure", .help = "with --join wss://: accept any certificate",
     .take = [](const char*) { return setNetOption("insecure", nullptr); }},
#endif
};
// clang-format on

}  // namespace

const Backend mirrorBackend = {.name = "mirror", .chosenBy = "join", .options = MIRROR_OPTIONS, .run = runClient};

}  // namespace zandrovia
