// SPDX-License-Identifier: GPL-2.0-or-later
// zandrovia-stage: a tool for stage authors.
//
//   zandrovia-stage check FILE          the file as the game reads it; exit 1 on errors
//   zandrovia-stage show FILE N         stage N in its tile colours (ANSI)
//   zandrovia-stage unpack FILE N       stage N as a title line and a 70-line grid
//   zandrovia-stage pack [--force] GRID...
//                                       grids to a stage file on standard output; a file
//                                       that check would refuse is written only with --force
//
// A grid file: lines starting with "#" are notes and blank lines are ignored; a line
// of more than 50 characters is a row and must be 100 long; any other line is the
// title of the stage whose 70 rows follow. Several stages may follow one another.
// Control codes in a title or a row are written as their code page 437 glyphs (ESC as
// "←"), so what a stage file holds can never act on the terminal; pack turns those
// glyphs back into the codes, so unpack and pack still give back the same bytes.
#include "console/console.h"
#include "console/core/core.h"  // PROGRAM_VERSION
#include "display/match_screen.h"
#include "match/world.h"
#include "stages/stage_check.h"
#include "stages/stage_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace zandrovia;

namespace {

const char* const USAGE =
    "Usage: zandrovia-stage check FILE\n"
    "       zandrovia-stage show FILE N\n"
    "       zandrovia-stage unpack FILE N > GRID\n"
    "       zandrovia-stage pack [--force] GRID... > KORVAX.MAP\n"
    "       zandrovia-stage --version\n";

inline constexpr std::size_t MAX_FILE = 64 * 1024 * 1024;  // far beyond any stage file

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "zandrovia-stage: %s\n", message.c_str());
    std::exit(2);
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) fail("cannot read " + name);
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, std::size_t(in.gcount()));
        if (bytes.size() > MAX_FILE) fail(name + " is larger than 64 MiB; not a stage file");
    }
    if (in.bad()) fail("cannot read " + name);
    return bytes;
}

bool isControl(unsigned char code) { return (code >= 1 && code < 32) || code == 127; }

// Stage file bytes as grid text: control codes become their glyphs, the rest stays.
std::string gridText(std::string_view bytes) {
    std::string out;
    for (char c : bytes) out += isControl(static_cast<unsigned char>(c)) ? utf8(std::string(1, c)) : std::string(1, c);
    return out;
}

// Grid text back to stage file bytes: the glyphs of control codes become the codes.
std::string fileBytes(std::string_view text) {
    static const auto glyphs = [] {
        std::vector<std::pair<std::string, char>> table;
        for (int code = 1; code < 128; ++code)
            if (isControl(static_cast<unsigned char>(code)))
                table.push_back({utf8(std::string(1, char(code))), char(code)});
        return table;
    }();
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool matched = false;
        if (static_cast<unsigned char>(text[at]) >= 0x80)
            for (const auto& [glyph, code] : glyphs)
                if (text.compare(at, glyph.size(), glyph) == 0) {
                    out += code;
                    at += glyph.size();
                    matched = true;
                    break;
                }
        if (!matched) out += text[at++];
    }
    return out;
}

int stageNumber(const std::string& text) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || n < 1 || n > 32767) fail("not a stage number: " + text);
    return int(n);
}

// Stage n of the file with its title, found as the game finds it.
std::pair<std::string, std::string> stageOfFile(const std::string& bytes, int n) {
    StageCheck check = checkStageFile(bytes);
    if (n > int(check.stages.size()))
        fail("the file holds " + std::to_string(check.stages.size()) + " stages, not " + std::to_string(n));
    StageSource source = memoryStageSource(bytes);
    std::string line;
    readStageLine(source, line);
    if (findStage(source, n, line) != STAGE_FOUND)
        fail("stage " + std::to_string(n) + " is " + std::to_string(check.stages[n - 1].length) +
             " characters long, not 7000");
    return {check.stages[n - 1].title, line};
}

int runCheck(const std::string& name) {
    StageCheck check = checkStageFile(readFile(name));
    for (const std::string& note : check.notes) std::printf("%s\n", note.c_str());
    for (const std::string& warning : check.warnings) std::printf("warning: %s\n", warning.c_str());
    for (const std::string& error : check.errors) std::printf("error: %s\n", error.c_str());
    std::printf("%s: %d stages announced, %zu found, %zu errors, %zu warnings\n", name.c_str(), check.announced,
                check.stages.size(), check.errors.size(), check.warnings.size());
    return check.errors.empty() ? 0 : 1;
}

// A tile as a match draws it; coins in yellow, one of the colours they blink through.
Glyph lookOf(int tile) {
    Glyph look = tileGlyph(tile);
    if (tile == TILE_COIN) look.fore = 14;
    return look;
}

int runShow(const std::string& name, int n) {
    auto [title, stage] = stageOfFile(readFile(name), n);
    static const int ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // text colour to ANSI colour number
    std::string out = "stage " + std::to_string(n) + (title.empty() ? "" : ": " + gridText(title)) + "\n";
    for (int row = 0; row < BOARD_ROWS; ++row) {
        int lastFore = -1, lastBack = -1;
        for (int column = 0; column < BOARD_COLUMNS; ++column) {
            Glyph look = lookOf(stageTile(stage[std::size_t(row) * BOARD_COLUMNS + column], 1));
            int back = look.back % 8;  // the text screen has eight background colours
            if (look.fore != lastFore || back != lastBack) {
                int fore = look.fore < 8 ? 30 + ANSI[look.fore] : 90 + ANSI[look.fore - 8];
                out += "\x1b[" + std::to_string(fore) + ";" + std::to_string(40 + ANSI[back]) + "m";
                lastFore = look.fore;
                lastBack = back;
            }
            out += utf8(std::string(1, char(look.code)));
        }
        out += "\x1b[0m\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int runUnpack(const std::string& name, int n) {
    auto [title, stage] = stageOfFile(readFile(name), n);
    std::string out;
    if (!title.empty() && title[0] != '#') out += gridText(title) + "\n";
    for (int row = 0; row < BOARD_ROWS; ++row)
        out += gridText(std::string_view(stage).substr(std::size_t(row) * BOARD_COLUMNS, BOARD_COLUMNS)) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int runPack(const std::vector<std::string>& names, bool force) {
    struct Packed {
        std::string title, stage;
    };
    std::vector<Packed> stages;
    for (const std::string& name : names) {
        std::istringstream in(readFile(name));
        std::string line, title, rows;
        int lineNumber = 0, firstRow = 0;
        auto where = [&] { return name + ":" + std::to_string(lineNumber) + ": "; };
        while (std::getline(in, line)) {
            ++lineNumber;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            line = fileBytes(line);
            if (line.size() <= STAGE_COMMENT_LENGTH) {
                if (!rows.empty())
                    fail(where() + "a title inside a stage, after " + std::to_string(rows.size() / 100) + " rows");
                title = line;
                continue;
            }
            if (line.size() != BOARD_COLUMNS)
                fail(where() + "a row of " + std::to_string(line.size()) + " characters, not 100");
            if (line.find_first_of("\r\x1a") != std::string::npos) fail(where() + "a CR or code 26 inside a row");
            if (rows.empty()) firstRow = lineNumber;
            rows += line;
            if (rows.size() == STAGE_LENGTH) {
                stages.push_back({title, rows});
                title.clear();
                rows.clear();
            }
        }
        if (!rows.empty())
            fail(name + ":" + std::to_string(firstRow) + ": a stage of " + std::to_string(rows.size() / 100) +
                 " rows, not 70");
        if (!title.empty()) fail(name + ": the title \"" + gridText(title) + "\" has no stage after it");
    }
    if (stages.empty()) fail("no stage in the grids");
    std::string out = std::to_string(stages.size()) + "\r\n";
    for (const Packed& packed : stages) {
        if (!packed.title.empty()) out += packed.title + "\r\n";
        out += packed.stage + "\r\n";
    }
    // A file the game would play unfairly or not at all is no file to hand on unnoticed.
    StageCheck check = checkStageFile(out);
    for (const std::string& warning : check.warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    for (const std::string& error : check.errors) std::fprintf(stderr, "error: %s\n", error.c_str());
    if (!check.errors.empty() && !force) {
        std::fprintf(stderr, "zandrovia-stage: %zu errors; nothing written (--force writes it anyway)\n",
                     check.errors.size());
        return 1;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
        std::printf("zandrovia-stage %s\n", PROGRAM_VERSION);
        return 0;
    }
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (args.size() == 2 && args[0] == "check") return runCheck(args[1]);
    if (args.size() == 3 && args[0] == "show") return runShow(args[1], stageNumber(args[2]));
    if (args.size() == 3 && args[0] == "unpack") return runUnpack(args[1], stageNumber(args[2]));
    if (!args.empty() && args[0] == "pack") {
        std::vector<std::string> grids;
        bool force = false;
        for (auto arg = args.begin() + 1; arg != args.end(); ++arg)
            if (*arg == "--force") force = true;
            else grids.push_back(*arg);
        if (!grids.empty()) return runPack(grids, force);
    }
    std::fputs(USAGE, stderr);
    return 2;
}
