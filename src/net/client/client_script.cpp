// SPDX-License-Identifier: GPL-2.0-or-later
// The headless client (--join URL --headless --script FILE): the headless runner's
// commands against the mirrored screen, in real time. key sends a key, down and up hold
// and let go of one (the room repeats it), wait and run take real seconds, screen,
// colours and time read; png is the local runner's only.
#include "net/common/net.h"
#include "net/client/session.h"
#include "console/core/messages.h"
#include "console/headless/script.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zandrovia {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double WAIT_LIMIT = 60;       // real seconds a wait may take
constexpr double STEP = 0.002;          // seconds the link is given between looks

void printRows(std::string (*row)(int)) {
    std::string out;
    for (int r = 1; r <= SCREEN_ROWS; ++r) out += row(r) + "\n";
    out += "--\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

bool onScreen(const std::string& text) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        if (screenRowText(row).find(text) != std::string::npos) return true;
    return false;
}

double secondsSince(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

[[noreturn]] void playScript() {
    const std::vector<ScriptCommand> script =
        readScript(options.script, {ScriptKind::Png}, "is not for the online client: it draws no picture");
    if (!enterRoom()) {
        printMessage(session.lostWhy);
        std::exit(1);
    }
    std::fprintf(stderr, "%s\n", roomAddress().c_str());
    std::fflush(stderr);
    const auto start = Clock::now();
    bool live = true;
    for (const ScriptCommand& command : script) {
        const auto began = Clock::now();
        for (;;) {
            if (live && !takeMessages(false)) live = false;
            bool finished = true;
            switch (command.kind) {
                case ScriptKind::Key:
                    if (live) session.link->send(encodeKey(command.text));
                    break;
                case ScriptKind::Screen: printRows(screenRowText); break;
                case ScriptKind::Colours: printRows(screenRowColours); break;
                case ScriptKind::Time:
                    std::printf("%.3f\n", secondsSince(start));
                    std::fflush(stdout);
                    break;
                case ScriptKind::Run: finished = !live || secondsSince(began) >= command.seconds; break;
                case ScriptKind::Wait:
                    finished = onScreen(command.text);
                    if (!finished && (!live || secondsSince(began) > WAIT_LIMIT)) {
                        printRows(screenRowText);
                        printMessage(echo(options.script) + ":" + std::to_string(command.line) + ": wait: \"" +
                                     echo(command.text) + "\" " +
                                     (live ? "did not appear within 60 seconds" : "is not on the final screen"));
                        if (!live && !session.roomEnded) printMessage("left the room: " + session.lostWhy);
                        if (live) leaveRoom(0.2);
                        std::exit(1);
                    }
                    break;
                case ScriptKind::Down:
                case ScriptKind::Up:
                    if (live)
                        session.link->send(command.kind == ScriptKind::Down ? encodeKeyDown(command.text)
                                                                            : encodeKeyUp(command.text));
                    break;
                case ScriptKind::Png: break;  // refused by the reader
            }
            if (finished) break;
            session.link->wait(STEP);
        }
    }
    if (live) {  // the script is over: leave the room politely
        leaveRoom(2);
        std::exit(0);
    }
    if (session.roomEnded) std::exit(session.roomStatus);
    printMessage("left the room: " + session.lostWhy);
    std::exit(1);
}

}  // namespace zandrovia
