// SPDX-License-Identifier: GPL-2.0-or-later
// stage_check.h: what the stage tool says about a stage file, read as the game reads it.
//
//   StageCheck check = checkStageFile(bytes);
//   for (const std::string& e : check.errors) ...   // the game fails or a stage is unfair
//
// Errors: lengths the game rejects, an announced stage the file lacks, a border not of
// walls, a start cell not floor, start cells that cannot reach each other once bricks
// and hard bricks are shot away. Warnings: what the game accepts but an author likely
// did not mean (LF-only line ends, characters outside the table, a stage without title).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zandrovia {

struct StageInfo {
    int line;                   // line number of the stage in the file
    std::string title;          // the last comment line before it, or empty
    std::size_t length;
};

struct StageCheck {
    int announced = 0;                  // stageCount from line 1
    std::vector<StageInfo> stages;      // every stage line, in order
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;     // one summary line per stage
};

// A whole stage file checked: its lines as the game splits them, then every stage.
StageCheck checkStageFile(std::string_view bytes);

// The checks of one stage of 7000 characters; every message added starts with prefix.
void checkStage(std::string_view stage, const std::string& prefix, StageCheck& check);

}  // namespace zandrovia
