// SPDX-License-Identifier: GPL-2.0-or-later
// The game's own path to a stage on any bytes: the bytes are written as the stage file
// of a fresh folder (in one of its spellings, sometimes beside a second one), and the
// game finds the file, opens it, reads the count and loads a stage, exactly as the
// shell does. Every way that can end (a found stage, the "not found" and corrupt
// messages, the error stop of a file that ends early) must agree with the reader on
// memory, and a loaded Board must hold only tiles a stage can hold.
#include "console/core/core.h"
#include "match/world.h"
#include "stage_checks.h"
#include "stages/stage_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zandrovia;
namespace fs = std::filesystem;

namespace {

struct ProgramEnded {
    int status;
};

double zero() { return 0; }
void noWait(double) {}
void silent(const Note&) {}
bool opened() { return true; }
int leave(int status) { throw ProgramEnded{status}; }

// The console as the game sees it, but a program end comes back here as ProgramEnded.
const Backend fuzzBackend = {"fuzz", opened, nullptr, noWait, zero, silent, zero, leave};

fs::path folder, home;  // the stage file's folder, and where the fuzzer was started

void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    require(out != nullptr, "cannot write the stage file");
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/zandrovia_stage_fuzz_XXXXXX";
    require(mkdtemp(pattern) != nullptr, "no temporary folder");
    folder = pattern;
    home = fs::current_path();
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    backend = &fuzzBackend;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses the spelling, a second file, the stage and the Full-E option.
    const uint8_t choice = size ? data[0] : 0;
    static const char* const SPELLINGS[] = {"KORVAX.MAP", "korvax.map", "Korvax.Map", "kOrVaX.mAp"};
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    writeFile(folder / SPELLINGS[choice & 3], data, size);
    if (choice & 4) writeFile(folder / SPELLINGS[(choice + 1) & 3], nullptr, 0);  // an empty second spelling
    fullEOption = (choice >> 3) & 1;
    language = 1 + ((choice >> 4) & 1);

    // What the reader on memory says of the same bytes.
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    StageSource memory = memoryStageSource(bytes);
    std::string line;
    const bool hasLine = readStageLine(memory, line);
    const int count = hasLine ? stageCountOf(line) : 0;
    const int stage = count < 1 ? 1 : 1 + (choice >> 5) % count;
    const StageFind expected = hasLine ? findStage(memory, stage, line) : STAGE_PAST_END;

    int status = -1;
    fs::current_path(folder);
    try {
        openStageFile();
        require(size > 0, "an empty file was opened");
        require(stageCount == count && selectedStage == 1, "the count differs from the reader on memory");
        loadStage(stage);
        status = 0;
    } catch (const ProgramEnded& ended) { status = ended.status; }
    fs::current_path(home);
    if (size == 0) {
        require(status == 1, "an empty file did not end as not found");
        require(screenRowText(1).find(language == 2 ? "Archivo KORVAX.MAP ausente." : "KORVAX.MAP not found.") == 0,
                "the not-found message is not on the screen");
        return 0;
    }
    switch (expected) {
        case STAGE_FOUND:
            require(status == 0, "a stage found in memory did not load from the file");
            require(stageLine == line, "the file and memory found different stages");
            for (int row = 1; row <= BOARD_ROWS; ++row)
                for (int column = 1; column <= BOARD_COLUMNS; ++column)
                    require(stageTileAllowed(cellAt(row, column)), "a stage decoded to a tile it cannot hold");
            break;
        case STAGE_CORRUPT:
            require(status == 1, "a corrupt stage did not end with the corrupt message");
            require(screenRowText(1).find(language == 2 ? "Formato de KORVAX.MAP incorrecto."
                                                        : "KORVAX.MAP is corrupt.") == 0,
                    "the corrupt message is not on the screen");
            break;
        case STAGE_PAST_END: require(status == EXIT_ERROR_STOP, "a file that ends early did not stop"); break;
    }
    return 0;
}
