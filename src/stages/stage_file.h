// stage_file.h: the stage file KORVAX.MAP and its reader.
//
// The shell opens the file once per match and the selection screen loads the chosen
// stage into the Board:
//
//   openStageFile();              // the stage count; a missing or empty file ends the program
//   ... selectedStage chosen ...
//   loadStage(selectedStage);     // the Board holds the stage; a corrupt one ends the program
//
// The file is lines ended by CR (CR LF is one line end; a lone LF is an ordinary
// character; code 26 or the end of the data ends the last line). Line 1 is the stage
// count; lines of up to 50 characters are comments; every longer line is a stage of
// exactly 7000 characters, 70 rows of 100 cells.
//
// The reading and decoding below works on a StageSource and returns its result, so the
// stage tool and the fuzzer use the same reader as the game without ending the program.
#pragma once

#include "match/state.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zandrovia {

inline constexpr const char* STAGE_FILE_NAME = "korvax.map";  // matched without regard to case
inline constexpr std::size_t STAGE_LENGTH = 7000;              // 70 rows of 100 cells
inline constexpr std::size_t STAGE_COMMENT_LENGTH = 50;        // lines this long or shorter are comments
inline constexpr std::size_t STAGE_LINE_KEPT = STAGE_LENGTH + 1;  // enough to tell 7000 from more

// Where lines come from: an open file or a block of memory (tests, the tool, the fuzzer).
struct StageSource {
    std::FILE* file = nullptr;  // read when set, else bytes
    std::string_view bytes;
    std::size_t position = 0;   // next byte of bytes
    bool ended = false;         // code 26 or the end of the data has been met
};

StageSource memoryStageSource(std::string_view bytes);

// Reads the next line into line, keeping at most STAGE_LINE_KEPT characters; length gets
// the full length however long the line is. False when nothing is left to read.
bool readStageLine(StageSource& source, std::string& line, std::size_t* length = nullptr);

// Line 1 taken to the nearest whole number and held to the range of a 16-bit number.
int16_t stageCountOf(std::string_view firstLine);

enum StageFind { STAGE_FOUND, STAGE_CORRUPT, STAGE_PAST_END };

// Reads on from the source's position to stage number stage (stage lines counted from 1;
// a stage below 1 counts as 1) and leaves it in line. STAGE_CORRUPT: it is not 7000
// characters long. STAGE_PAST_END: the data ends first.
StageFind findStage(StageSource& source, int stage, std::string& line);

// The stage characters, compared exactly; any character not listed is floor.
struct StageCharacter {
    char character;
    int16_t tile;               // "8" is a coin instead while the Full-E option is off
    const char* meaning;        // for the stage tool
};

inline constexpr StageCharacter STAGE_CHARACTERS[] = {
    {'0', TILE_HARD_BRICK, "hard brick"}, {'1', TILE_WALL, "wall"},   {'F', TILE_FLOOR, "floor"},
    {'C', TILE_BRICK, "brick"},           {'E', TILE_COIN, "coin"},   {'A', TILE_LIFE, "Life"},
    {'4', TILE_BOMB, "Bomb"},             {'9', TILE_WATER, "water"}, {'7', TILE_MINE, "Mine"},
    {'8', TILE_FULL_E, "Full-E (a coin with the option off)"},
};

// The tile code of one stage character; fullE is the Full-E option.
int stageTile(char character, int fullE);

// Writes a 7000-character stage into rows 1..70, columns 1..100 of the Board.
void decodeStage(std::string_view stage, int fullE);

// Called by the shell loop after the main menu: the existence test, line 1 into
// stageCount, selectedStage 1; the file stays open after line 1. A missing or empty
// file shows its message and ends the program with status 1. Creates and deletes nothing.
void openStageFile();

// Called by the stage selection when the stage is confirmed: finds stage
// selectedStage, closes the file and decodes the stage into the Board. A stage not
// 7000 characters long shows the corrupt message and ends the program with status 1;
// a file that ends first stops the program with error 62.
void loadStage(int stage);

}  // namespace zandrovia
