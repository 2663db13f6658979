// SPDX-License-Identifier: GPL-2.0-or-later
// stage_file.h: reading KORVAX.MAP, the file of stages.
//
// Before every match the file is opened, and the stage the players pick is loaded:
//
//   openStageFile();              // stageCount read; no usable file: the program ends
//   ... selectedStage chosen ...
//   loadStage(selectedStage);     // the stage on the Board; a corrupt one: the program ends
//
// Lines end at a CR, with one LF after it skipped; an LF on its own is just a character,
// and code 26 or the end of the data closes the last line. The first line gives the
// number of stages. A line of 50 characters or fewer is a comment (a stage's title);
// anything longer is a stage and must be 7000 characters: 70 rows of 100.
//
// Reading and decoding work on a StageSource and report what they found instead of
// ending the program, so the stage tool and the fuzzer read exactly as the game does.
#pragma once

#include "match/state.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zandrovia {

inline constexpr const char* STAGE_FILE_NAME = "korvax.map";  // matched without regard to case
inline constexpr std::size_t STAGE_LENGTH = 7000;              // 70 rows of 100 cells
inline constexpr std::size_t STAGE_COMMENT_LENGTH = 50;        // lines this long or shorter are comments
inline constexpr std::size_t STAGE_LINE_KEPT = STAGE_LENGTH + 1;  // enough to tell 7000 from more

// Lines from an open file, or from bytes in memory (tests, the tool, the fuzzer).
struct StageSource {
    std::FILE* file = nullptr;  // read when set, else bytes
    std::string_view bytes;
    std::size_t position = 0;   // next byte of bytes
    bool ended = false;         // code 26 or the end of the data has been met
};

StageSource memoryStageSource(std::string_view bytes);

// The next line into line, cut to STAGE_LINE_KEPT characters, with its true length in
// length; false at the end of the data.
bool readStageLine(StageSource& source, std::string& line, std::size_t* length = nullptr);

// The stage count of the first line: its number rounded, clamped to -32768..32767.
int16_t stageCountOf(std::string_view firstLine);

enum StageFind { STAGE_FOUND, STAGE_CORRUPT, STAGE_PAST_END };

// Skips ahead to the stage-th stage line from where source stands (stage 0 or less
// means 1) and leaves it in line. STAGE_CORRUPT when that line is not 7000 characters,
// STAGE_PAST_END when the data runs out before it.
StageFind findStage(StageSource& source, int stage, std::string& line);

// Every stage that the first line of a whole stage file in memory announces, each
// found as findStage finds it: [n - 1] is stage n, "" where that line is not 7000
// characters long. The list ends early where the data does.
std::vector<std::string> stagesOf(std::string_view bytes);

// What each stage character becomes, matched case and all; unlisted characters are floor.
struct StageCharacter {
    char character;
    int16_t tile;               // with fullEOption 0, "8" gives a coin instead
    const char* meaning;        // for the stage tool
};

// clang-format off
inline constexpr StageCharacter STAGE_CHARACTERS[] = {
    {'0', TILE_HARD_BRICK, "hard brick"}, {'1', TILE_WALL, "wall"},   {'F', TILE_FLOOR, "floor"},
    {'C', TILE_BRICK, "brick"},           {'E', TILE_COIN, "coin"},   {'A', TILE_LIFE, "Life"},
    {'4', TILE_BOMB, "Bomb"},             {'9', TILE_WATER, "water"}, {'7', TILE_MINE, "Mine"},
    {'8', TILE_FULL_E, "Full-E (a coin with the option off)"},
};
// clang-format on

// The tile of one stage character, fullE standing for fullEOption.
int stageTile(char character, int fullE);

// Fills the play area of the Board from a 7000-character stage, row by row.
void decodeStage(std::string_view stage, int fullE);

// The stage file of the first of dataFolders() that has one, spelt in any case there
// (a bare name in the working folder, a path elsewhere); "" when none has a regular
// file of that name with a length above 0, and then notes say what was passed over and
// which folders were tried. Only looks: creates nothing.
std::string findStageFile();

// Finds KORVAX.MAP as findStageFile does, reads stageCount from its first
// line and sets selectedStage to 1, keeping the file open for loadStage. Without the
// file, or with an empty one, the message is shown and the program ends with status 1.
// Never creates or removes a file.
void openStageFile();

// Reads on to stage number stage, closes the file and puts the stage on the Board. A
// stage of the wrong length shows the corrupt message and ends the program with status
// 1; a file too short for stage stops with error 62.
void loadStage(int stage);

}  // namespace zandrovia
