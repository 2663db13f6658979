// SPDX-License-Identifier: GPL-2.0-or-later
// The screen model: 25 rows of 40 or 80 cells, the cursor, the current colours and
// the palette. Writes change the model, and tell the display which cells they wrote
// when a backend shows it; the core presents it on its display clock.
#include "console/core/core.h"

#include <algorithm>
#include <cstring>

namespace zandrovia {

// Holds the text screen as a grid of cells and turns writes, scrolls and colour changes into edits
// of it. Text goes through writeText, which splits it into runs that fit a row and calls lineEnd
// to move down; lineEnd scrolls once the bottom row is reached. The cursor counts from 1 and the
// cell array from 0. Edits to cells, cursor or palette raise the version, while a colour change
// only affects later writes.
ScreenModel screen;

namespace {

uint8_t currentAttribute() {
    // Bits 0-3 hold the foreground, bits 4-6 the background, and bit 7 marks foregrounds of 16 and
    // up. Foreground 20 on background 1 gives 4 | 0x10 | 0x80 = 0x94.
    return uint8_t((screen.foreColour & 15) | (screen.backColour << 4) | (screen.foreColour >= 16 ? 0x80 : 0));
}

bool shown() { return backend->present != nullptr; }

void fill(uint8_t attr) {
    for (auto& row : screen.cells)
        for (auto& cell : row) cell = ScreenCell{' ', attr};
    screen.cursorRow = 1;
    screen.cursorColumn = 1;
    ++screen.version;
    if (shown()) noteScreenRewritten();
}

void scrollUp() {
    // The source and target rows overlap, so this has to be memmove rather than memcpy.
    std::memmove(&screen.cells[0], &screen.cells[1], sizeof(screen.cells[0]) * (SCREEN_ROWS - 1));
    for (auto& cell : screen.cells[SCREEN_ROWS - 1]) cell = ScreenCell{' ', currentAttribute()};
    ++screen.version;
    if (shown()) noteScreenRewritten();
}

// The error path stays out of line so that the checks on every write cost a compare.
[[noreturn]] [[gnu::noinline]] void rangeError(const char* call, const char* what, int value, int low, int high) {
    errorStop(ERROR_ILLEGAL_CALL, std::string(call) + ": " + what + " " + std::to_string(value) + " is outside " +
                                      std::to_string(low) + ".." + std::to_string(high));
}

inline void checkRange(const char* call, const char* what, int value, int low, int high) {
    if (value < low || value > high) [[unlikely]]
        rangeError(call, what, value, low, high);
}

}  // namespace

void resetScreenModel() {
    screen.width = 80;
    screen.foreColour = 7;
    screen.backColour = 0;
    for (int reg = 0; reg < 16; ++reg) screen.palette[reg] = startPalette(reg);
    fill(0x07);
    resetDisplay();
}

uint32_t displayRgb(int colour) {
    // Each channel has two bits of the six-bit colour: the primary adds 0xAA, the secondary 0x55.
    // Colour 20 (binary 010100) sets bits 2 and 4, giving 0xAA5500.
    auto channel = [colour](int primaryBit, int secondaryBit) {
        return uint32_t(((colour >> primaryBit) & 1) * 0xAA + ((colour >> secondaryBit) & 1) * 0x55);
    };
    return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

uint32_t attributeRgb(int colour) { return displayRgb(screen.palette[colour & 15]); }

std::string screenRowText(int row) {
    std::string codes;
    for (int column = 0; column < screen.width; ++column) codes += char(screen.cells[row - 1][column].code);
    return utf8(codes);
}

std::string screenRowColours(int row) {
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    for (int column = 0; column < screen.width; ++column) {
        uint8_t attr = screen.cells[row - 1][column].attr;
        out += HEX[attr & 15];
        // The mask drops bit 7, so foregrounds 4 and 20 read the same here.
        out += HEX[(attr >> 4) & 7];
    }
    return out;
}

void setWidth(int columns) {
    consoleCall();
    if (columns != 40 && columns != 80)
        errorStop(ERROR_ILLEGAL_CALL, "setWidth: columns " + std::to_string(columns) + " is neither 40 nor 80");
    screen.width = columns;
    // Filling also homes the cursor, which could otherwise lie beyond column 40 after narrowing.
    fill(currentAttribute());
}

void clearScreen() {
    consoleCall();
    fill(currentAttribute());
}

void setColour(int fore, int back) {
    consoleCall();
    if (fore != KEEP) checkRange("setColour", "foreground", fore, 0, 31);
    if (back != KEEP) checkRange("setColour", "background", back, 0, 15);
    if (fore != KEEP) screen.foreColour = fore;
    // Backgrounds 8 to 15 are accepted but fold onto 0 to 7, so 9 becomes 1; this keeps bit 7 of
    // the attribute free for the foreground.
    if (back != KEEP) screen.backColour = back & 7;
}

void locate(int row, int column) {
    consoleCall();
    if (row != KEEP) checkRange("locate", "row", row, 1, SCREEN_ROWS);
    if (column != KEEP) checkRange("locate", "column", column, 1, screen.width);
    if (row != KEEP) screen.cursorRow = row;
    if (column != KEEP) screen.cursorColumn = column;
    ++screen.version;  // the cursor is shown
}

void writeText(std::string_view text) {
    consoleCall();
    const bool noted = shown();
    int room = screen.width - screen.cursorColumn + 1;
    // Text that would fit on a whole row but not in the rest of this one moves down unsplit. At
    // column 75 of 80 the room is 6, so 10 characters start on the next row, while 100 characters
    // start here and split into 6, 80 and 14.
    if (int(text.size()) <= screen.width && int(text.size()) > room) lineEnd();
    const uint8_t attr = currentAttribute();
    for (std::size_t done = 0; done < text.size();) {
        if (screen.cursorColumn > screen.width) lineEnd();  // the wrap left pending by the last column
        std::size_t count = std::min(text.size() - done, std::size_t(screen.width - screen.cursorColumn + 1));
        // Taken afresh on each pass, after lineEnd may have changed the row.
        ScreenCell* cell = &screen.cells[screen.cursorRow - 1][screen.cursorColumn - 1];
        for (std::size_t k = 0; k < count; ++k) cell[k] = ScreenCell{uint8_t(text[done + k]), attr};
        if (noted)
            for (std::size_t k = 0; k < count; ++k)
                noteCellWritten(screen.cursorRow - 1, screen.cursorColumn - 1 + int(k));
        // A run that fills the row leaves the cursor at width + 1. The wrap waits for more text,
        // so writing the last cell of the bottom row does not scroll by itself.
        screen.cursorColumn += int(count);
        done += count;
    }
    ++screen.version;
}

// The number and its trailing blank go out as one text, so the row split cannot fall inside them.
void writeNumber(double value) { writeText(numberText(value) + ' '); }

void lineEnd() {
    consoleCall();
    screen.cursorColumn = 1;
    if (screen.cursorRow == SCREEN_ROWS) scrollUp();
    else ++screen.cursorRow;
    ++screen.version;
}

void setPalette(int reg, int colour) {
    consoleCall();
    checkRange("setPalette", "register", reg, 0, 15);
    checkRange("setPalette", "colour", colour, 0, 63);
    // Cells store register numbers, not colours, so text already written changes colour without
    // being rewritten.
    screen.palette[reg] = uint8_t(colour);
    ++screen.version;
}

}  // namespace zandrovia
