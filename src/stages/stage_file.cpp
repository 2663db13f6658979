// SPDX-License-Identifier: GPL-2.0-or-later
// The stage file: finding it, reading its lines, decoding a stage into the Board.
//
// Sections: reading lines, the stage count and the stages, the stage file of the game.
#include "stages/stage_file.h"

#include "console/console.h"
#include "display/screen_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zandrovia {

// Reading lines ---------------------------------------------------------------

namespace {

inline constexpr int CODE_END_OF_FILE = 26;

// Files are read byte by byte through stdio's buffer.
int nextByte(StageSource& source) {
    if (source.ended) return -1;
    int c = std::getc(source.file);
    if (c == EOF || c == CODE_END_OF_FILE) {
        if (c == EOF && std::ferror(source.file))
            consoleNote(std::string("cannot read KORVAX.MAP: ") + std::strerror(errno));
        source.ended = true;
        return -1;
    }
    return c;
}

// An LF straight after the CR is part of that line end.
void skipLineFeed(StageSource& source) {
    if (source.ended) return;
    if (source.file) {
        int c = std::getc(source.file);
        if (c != '\n' && c != EOF) std::ungetc(c, source.file);
    } else if (source.position < source.bytes.size() && source.bytes[source.position] == '\n') {
        ++source.position;
    }
}

// Memory holds the whole line at once: find its end instead of going byte by byte.
bool readMemoryLine(StageSource& source, std::string& line, std::size_t* length) {
    std::string_view rest = source.bytes.substr(std::min(source.position, source.bytes.size()));
    if (source.ended || rest.empty() || rest[0] == char(CODE_END_OF_FILE)) {
        source.ended = true;
        return false;
    }
    std::size_t count = std::min(rest.find_first_of("\r\x1a"), rest.size());
    line.assign(rest.substr(0, std::min(count, STAGE_LINE_KEPT)));
    source.position += count;
    if (count < rest.size()) {
        ++source.position;
        if (rest[count] == char(CODE_END_OF_FILE)) source.ended = true;
        else skipLineFeed(source);
    }
    if (length) *length = count;
    return true;
}

}  // namespace

StageSource memoryStageSource(std::string_view bytes) {
    StageSource source;
    source.bytes = bytes;
    return source;
}

bool readStageLine(StageSource& source, std::string& line, std::size_t* length) {
    if (!source.file) return readMemoryLine(source, line, length);
    int c = nextByte(source);
    if (c < 0) return false;
    line.clear();
    std::size_t count = 0;
    for (; c >= 0 && c != '\r'; c = nextByte(source)) {
        // Only the first STAGE_LINE_KEPT characters can matter, so a huge line costs no memory.
        if (line.size() < STAGE_LINE_KEPT) line += char(c);
        ++count;
    }
    if (c == '\r') skipLineFeed(source);
    if (length) *length = count;
    return true;
}

// The stage count and the stages ----------------------------------------------

int16_t stageCountOf(std::string_view firstLine) {
    double count = std::round(numberValue(firstLine));
    if (count > INT16_MAX) return INT16_MAX;
    if (count < INT16_MIN) return INT16_MIN;
    return int16_t(count);
}

StageFind findStage(StageSource& source, int stage, std::string& line) {
    if (stage < 1) stage = 1;
    int counted = 0;
    std::size_t length = 0;
    while (readStageLine(source, line, &length)) {
        if (length > STAGE_COMMENT_LENGTH && ++counted == stage)
            return length == STAGE_LENGTH ? STAGE_FOUND : STAGE_CORRUPT;
    }
    return STAGE_PAST_END;
}

std::vector<std::string> stagesOf(std::string_view bytes) {
    std::vector<std::string> stages;
    StageSource source = memoryStageSource(bytes);
    std::string line;
    if (!readStageLine(source, line)) return stages;
    for (int n = stageCountOf(line); n > 0; --n) {
        const StageFind found = findStage(source, 1, line);  // the next stage line
        if (found == STAGE_PAST_END) break;
        stages.push_back(found == STAGE_FOUND ? line : std::string());
    }
    return stages;
}

namespace {

// The character table spread over all 256 codes, once.
struct TileTable {
    int16_t tile[256];
    constexpr TileTable() : tile{} {
        for (const StageCharacter& entry : STAGE_CHARACTERS)
            tile[static_cast<unsigned char>(entry.character)] = entry.tile;
    }
};

constexpr TileTable TILE_TABLE;

}  // namespace

int stageTile(char character, int fullE) {
    int tile = TILE_TABLE.tile[static_cast<unsigned char>(character)];
    return tile == TILE_FULL_E && fullE == 0 ? TILE_COIN : tile;
}

void decodeStage(std::string_view stage, int fullE) {
    for (std::size_t k = 0; k < STAGE_LENGTH; ++k) {
        char character = k < stage.size() ? stage[k] : 'F';
        setCell(1 + int(k / BOARD_COLUMNS), 1 + int(k % BOARD_COLUMNS), stageTile(character, fullE));
    }
}

// The stage file of the game ----------------------------------------------------

namespace {

enum StageMessageId { MESSAGE_MISSING, MESSAGE_CORRUPT };

// clang-format off
const Wording STAGE_MESSAGES[] = {
    {"KORVAX.MAP not found.", "Archivo KORVAX.MAP ausente."},
    {"KORVAX.MAP is corrupt.", "Formato de KORVAX.MAP incorrecto."},
};
// clang-format on

std::FILE* stageFile = nullptr;
StageSource stageSource;

void closeStageFile() {
    if (stageFile) std::fclose(stageFile);
    stageFile = nullptr;
    stageSource = StageSource{};
}

[[noreturn]] void stageFailure(StageMessageId id) {
    closeStageFile();
    setColour(7, 0);
    clearScreen();
    writeText(inLanguage(STAGE_MESSAGES[id]));
    lineEnd();
    endProgram(1);
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Lower ranks are preferred when a case-sensitive file system holds several spellings.
int spellingRank(const std::string& name) {
    if (name == "KORVAX.MAP") return 0;
    if (name == STAGE_FILE_NAME) return 1;
    return 2;
}

}  // namespace

namespace {

// The stage file of one folder by the spelling rules; "" when it has none, with why
// each candidate was passed over in passedOver.
std::string stageFileIn(const std::string& folder, std::vector<std::string>& passedOver) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string best;
    const std::string prefix = folder == "." ? std::string() : folder + "/";  // the working folder's as today
    fs::directory_iterator entry(folder, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (lowerCase(name) != STAGE_FILE_NAME) continue;
        std::error_code statusError, sizeError;
        std::string passed;  // why this one is not the stage file
        if (!fs::is_regular_file(entry->path(), statusError))
            passed = statusError ? statusError.message() : "not a regular file";
        else if (std::uintmax_t size = fs::file_size(entry->path(), sizeError); sizeError) passed = sizeError.message();
        else if (size == 0) passed = "empty";
        if (!passed.empty()) {
            passedOver.push_back(prefix + name + ": " + passed);
            continue;
        }
        if (best.empty() || spellingRank(name) < spellingRank(best) ||
            (spellingRank(name) == spellingRank(best) && name < best))
            best = name;
    }
    // A folder that is not there is only one place fewer; one that cannot be read is told.
    if (best.empty() && error && error != std::errc::no_such_file_or_directory)
        passedOver.push_back("cannot read the folder " + (folder == "." ? std::string("of the game") : folder) + ": " +
                             error.message());
    return best.empty() ? best : prefix + best;
}

}  // namespace

std::string findStageFile() {
    std::vector<std::string> passedOver;
    std::vector<std::string> folders = dataFolders();
    for (const std::string& folder : folders)
        if (std::string found = stageFileIn(folder, passedOver); !found.empty()) return found;
    // One line for what was passed over, the folders tried on the last; with nothing
    // passed over, a line of the folders tried, so that a missing install can be told.
    std::string tried;
    for (const std::string& folder : folders) {
        std::error_code error;
        std::string shown = folder;
        if (folder == ".")
            if (std::filesystem::path here = std::filesystem::current_path(error); !error) shown = here.string();
        tried += (tried.empty() ? "" : ", ") + shown;
    }
    for (std::size_t i = 0; i + 1 < passedOver.size(); ++i) consoleNote(passedOver[i]);
    if (!passedOver.empty()) consoleNote(passedOver.back() + "; looked in " + tried);
    else consoleNote("no KORVAX.MAP in " + tried);
    return std::string();
}

namespace {

// A replay hands over the bytes its run read, which are read instead of the folder's file.
void readReplayedStage(const std::string& name) {
    const std::string* bytes = stageFileRead(name, stageFile);
    if (!bytes) return;
    closeStageFile();
    stageSource = memoryStageSource(*bytes);
}

}  // namespace

void openStageFile() {
    closeStageFile();
    std::string name = findStageFile();
    if (name.empty()) stageFailure(MESSAGE_MISSING);
    stageFile = std::fopen(name.c_str(), "rb");
    if (!stageFile) {
        consoleNote("cannot open " + name + ": " + std::strerror(errno));
        stageFailure(MESSAGE_MISSING);
    }
    stageSource.file = stageFile;
    readReplayedStage(name);
    // A file that starts with code 26 holds no line at all.
    if (!readStageLine(stageSource, stageLine)) {
        closeStageFile();
        errorStop(ERROR_PAST_END, "openStageFile: KORVAX.MAP ends before its first line");
    }
    stageCount = stageCountOf(stageLine);
    selectedStage = 1;
}

void loadStage(int stage) {
    StageFind found = findStage(stageSource, stage, stageLine);
    closeStageFile();
    if (found == STAGE_PAST_END)
        errorStop(ERROR_PAST_END, "loadStage: KORVAX.MAP ends before stage " + std::to_string(stage < 1 ? 1 : stage));
    if (found == STAGE_CORRUPT) stageFailure(MESSAGE_CORRUPT);
    decodeStage(stageLine, fullEOption);
}

}  // namespace zandrovia
