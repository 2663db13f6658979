// SPDX-License-Identifier: GPL-2.0-or-later
// The stage loader on any bytes: lines read from a file and from memory must agree,
// stay within what the length check needs, and a found stage must decode to tiles a
// stage can hold. The tool's check runs on the same bytes.
#include "match/state.h"
#include "stage_checks.h"
#include "stages/stage_check.h"
#include "stages/stage_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zandrovia;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Every line, once from memory and once through a file.
    StageSource memory = memoryStageSource(bytes);
    std::FILE* file = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : nullptr;
    StageSource filed;
    filed.file = file;
    if (!file) filed.ended = true;
    std::string a, b;
    std::size_t lengthA = 0, lengthB = 0;
    for (;;) {
        bool more = readStageLine(memory, a, &lengthA);
        require(more == readStageLine(filed, b, &lengthB), "file and memory disagree on the end");
        if (!more) break;
        require(a == b && lengthA == lengthB, "file and memory read different lines");
        require(a.size() <= STAGE_LINE_KEPT && a.size() == std::min(lengthA, STAGE_LINE_KEPT), "line kept wrongly");
    }
    if (file) std::fclose(file);

    // As the game: the count, then a stage within it, decoded when it is sound.
    StageSource source = memoryStageSource(bytes);
    if (readStageLine(source, stageLine)) {
        int count = stageCountOf(stageLine);
        int stage = count < 1 ? 1 : 1 + (count - 1) % 16;
        StageFind found = findStage(source, stage, stageLine);
        if (found == STAGE_FOUND) {
            require(stageLine.size() == STAGE_LENGTH, "a found stage is not 7000 characters");
            decodeStage(stageLine, int(size & 1));
            for (int row = 1; row <= BOARD_ROWS; ++row)
                for (int column = 1; column <= BOARD_COLUMNS; ++column)
                    require(stageTileAllowed(cellAt(row, column)), "a stage decoded to a tile it cannot hold");
        } else if (found == STAGE_CORRUPT) {
            require(stageLine.size() != STAGE_LENGTH, "a corrupt stage of 7000 characters");
        }
    }

    StageCheck check = checkStageFile(bytes);
    require(check.stages.size() <= size / (STAGE_COMMENT_LENGTH + 1), "more stages than the bytes can hold");
    return 0;
}
