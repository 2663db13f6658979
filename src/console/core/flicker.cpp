// SPDX-License-Identifier: GPL-2.0-or-later
// The display model: the screen model as a person sees it, with the flicker of cells
// that a loop keeps rewriting. The rule is in core.h; the bookkeeping here keeps the
// common write (one value a round, or the same value again) at a compare or two, and
// a round's end at the cells that took two values, not the whole screen.
#include "console/core/core.h"

#include <cstring>

namespace zandrovia {

namespace {

constexpr int CELLS = SCREEN_ROWS * SCREEN_MAX_COLUMNS;

bool same(const ScreenCell& a, const ScreenCell& b) { return a.code == b.code && a.attr == b.attr; }

// A cell's distinct values of the current round, in the order first written, and
// those of the last round in which it took two or more.
struct Written {
    uint32_t round = 0;         // the round the values belong to; any other: none yet this round
    uint32_t manyIn = 0;        // the last round in which it took two or more values
    uint8_t count = 0, manyCount = 0;
    ScreenCell values[FLICKER_VALUES];
    ScreenCell many[FLICKER_VALUES];
};

struct Flicker {
    uint16_t cell;
    uint8_t count;
    ScreenCell values[FLICKER_VALUES];
};

Written written[CELLS];
uint32_t round = 2;             // rounds start above 1, so that no cell took many values in the one before
std::vector<uint16_t> manyThisRound;
std::vector<Flicker> flickers, nextFlickers;
bool flickersChanged = false;
unsigned frame = 0;

ScreenModel shown;              // what the last refresh showed
ScreenModel content;            // ... and the model under it
uint64_t builtFrom = ~uint64_t(0);
uint64_t shownVersion = 0;
uint64_t contentVersion = 0;

bool sameDisplay(const ScreenModel& a, const ScreenModel& b) {
    return a.width == b.width && a.cursorRow == b.cursorRow && a.cursorColumn == b.cursorColumn &&
           std::memcmp(a.palette, b.palette, sizeof a.palette) == 0 &&
           std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

bool holds(const Flicker& f, const ScreenCell& value) {
    for (int k = 0; k < f.count; ++k)
        if (same(f.values[k], value)) return true;
    return false;
}

}  // namespace

void noteCellWritten(int row, int column) {
    const int index = row * SCREEN_MAX_COLUMNS + column;
    const ScreenCell& value = screen.cells[row][column];
    Written& w = written[index];
    if (w.round != round) {
        w.round = round;
        w.count = 1;
        w.values[0] = value;
        return;
    }
    if (same(w.values[w.count - 1], value)) return;
    for (int k = 0; k < w.count - 1; ++k)
        if (same(w.values[k], value)) return;
    if (w.count == 1) manyThisRound.push_back(uint16_t(index));
    if (w.count < FLICKER_VALUES) w.values[w.count++] = value;
}

void noteScreenRewritten() {
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int column = 0; column < SCREEN_MAX_COLUMNS; ++column) noteCellWritten(row, column);
}

void endRound() {
    if (manyThisRound.empty() && flickers.empty()) {
        ++round;
        return;
    }
    nextFlickers.clear();
    for (uint16_t index : manyThisRound) {
        Written& w = written[index];
        // The same values as in the round before: a loop at work, not two screens
        // drawn one straight after the other.
        if (w.manyIn == round - 1 && w.manyCount == w.count &&
            std::memcmp(w.many, w.values, sizeof(ScreenCell) * w.count) == 0) {
            Flicker f{index, w.count, {}};
            std::memcpy(f.values, w.values, sizeof f.values);
            nextFlickers.push_back(f);
        }
        w.manyIn = round;
        w.manyCount = w.count;
        std::memcpy(w.many, w.values, sizeof w.many);
    }
    flickers.swap(nextFlickers);
    flickersChanged = true;
    manyThisRound.clear();
    ++round;
}

bool flickering() { return !flickers.empty(); }

uint64_t displayContentVersion() { return contentVersion; }

const ScreenModel& nextDisplay() {
    if (screen.version == builtFrom && flickers.empty() && !flickersChanged) return shown;
    static ScreenModel next;
    next = screen;
    if (!sameDisplay(next, content)) {
        content = next;
        ++contentVersion;
    }
    ++frame;
    for (const Flicker& f : flickers) {
        ScreenCell& cell = next.cells[f.cell / SCREEN_MAX_COLUMNS][f.cell % SCREEN_MAX_COLUMNS];
        // A cell the program has since written with something else shows that.
        if (holds(f, cell)) cell = f.values[frame % f.count];
    }
    builtFrom = screen.version;
    flickersChanged = false;
    if (!sameDisplay(next, shown) || shownVersion == 0) {
        shown = next;
        shown.version = ++shownVersion;
    }
    return shown;
}

void resetDisplay() {
    flickers.clear();
    manyThisRound.clear();
    round += 2;
    flickersChanged = true;
}

bool screenIsBlank() {
    const uint8_t background = screen.cells[0][0].attr & 0x70;
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int column = 0; column < screen.width; ++column) {
            const ScreenCell& cell = screen.cells[row][column];
            if ((cell.code != ' ' && cell.code != 0 && cell.code != 255) || (cell.attr & 0x70) != background)
                return false;
        }
    return true;
}

}  // namespace zandrovia
