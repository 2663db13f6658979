// SPDX-License-Identifier: GPL-2.0-or-later
// vt_model.h: a small model of a terminal that understands exactly the sequences the
// terminal renderer may send, so tests can check what the terminal ends up showing.
// Any other byte or sequence is recorded as an error.
#pragma once

#include "console/terminal/terminal.h"

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zandrovia {

// Replays the renderer's bytes on a grid of cells and keeps what a terminal would then show. A
// test builds a VtModel with a size and a colour mode, passes output to feed(), then reads the
// cells, cursor, flags and errors. Cursor, pen and flags carry over from one feed to the next,
// while written and changed start afresh. Colours are kept as RGB values; shownRgb() gives the
// value to expect for a display colour, using the same palette helpers as feed(), so the two can
// be compared directly.
struct VtCell {
    char32_t glyph = U' ';
    int fore = -1, back = -1;  // 0xRRGGBB, or -1 for the terminal's default
    bool blink = false;
};

struct VtModel {
    int columns, rows;
    ColourMode mode;
    std::vector<VtCell> cells;
    int row = 0, column = 0;
    // Set when a glyph lands in the last column: the cursor stays there, and only the next glyph
    // moves it to the following row. Any cursor move, CR or LF cancels it.
    bool wrapPending = false;
    // The pen for glyphs still to come. SGR changes it; an erase uses only its background.
    int fore = -1, back = -1;
    bool blink = false;
    // Private mode 2026 just flips this flag; cells change at once whether it is set or not.
    bool synchronized = false;
    bool cursorVisible = true;
    std::set<std::pair<int, int>> written;  // cells written by the last feed
    std::set<std::pair<int, int>> changed;  // ... of them, those that show something else now
    // feed() only appends here, so errors of earlier feeds remain.
    std::vector<std::string> errors;

    VtModel(int columns, int rows, ColourMode mode);
    // Zero-based, row by row and unchecked: with 80 columns, at(2, 5) is cells[165].
    VtCell& at(int r, int c) { return cells[std::size_t(r * columns + c)]; }
    // Sequences must arrive whole, since nothing of a half-read one is kept for the next call.
    void feed(const std::string& bytes);
};

// The six channel levels of xterm's 6 x 6 x 6 colour cube.
inline const int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};

// Takes 16 to 255; a lower index would reach outside CUBE_LEVELS. From 232 on it is the grey ramp,
// 8 to 238 in steps of 10. Example: 208 gives i = 192, so levels 5, 2 and 0, which is 0xFF8700.
inline int vtCubeRgb(int index) {
    if (index >= 232) {
        int v = 8 + 10 * (index - 232);
        return v << 16 | v << 8 | v;
    }
    int i = index - 16;
    return CUBE_LEVELS[i / 36] << 16 | CUBE_LEVELS[(i / 6) % 6] << 8 | CUBE_LEVELS[i % 6];
}

// The ANSI colours 0..15 taken as the standard text colours they stand for.
inline int vtAnsiRgb(int n) {
    // ANSI has red in bit 0 and blue in bit 2, the PC text colours the reverse, so 1 swaps with 4
    // and 3 with 6. The bright bit is added unchanged: ANSI 9 becomes text colour 12.
    static const int TEXT_OF_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return int(displayRgb(startPalette(TEXT_OF_ANSI[n & 7] + (n & 8))));
}

// Squared distance is enough, as it is only compared. Both values must be real 0xRRGGBB colours,
// not -1, because red is taken without a mask.
inline int vtSquared(int a, int b) {
    int dr = (a >> 16) - (b >> 16), dg = ((a >> 8) & 255) - ((b >> 8) & 255), db = (a & 255) - (b & 255);
    return dr * dr + dg * dg + db * db;
}

// The RGB value the renderer means by a display colour in a colour mode, as VtModel records it.
inline int shownRgb(ColourMode mode, int displayColour) {
    int rgb = int(displayRgb(displayColour));
    if (mode == ColourMode::TrueColour) return rgb;
    int best = -1;
    if (mode == ColourMode::Cube256) {
        // Starts at 16, where vtCubeRgb() begins. The best < 0 test takes the first entry before
        // best is used as an index, and the strict < keeps the lowest index on a tie.
        for (int i = 16; i < 256; ++i)
            if (best < 0 || vtSquared(vtCubeRgb(i), rgb) < vtSquared(vtCubeRgb(best), rgb)) best = i;
        return vtCubeRgb(best);
    }
    for (int i = 0; i < 16; ++i)
        if (best < 0 || vtSquared(vtAnsiRgb(i), rgb) < vtSquared(vtAnsiRgb(best), rgb)) best = i;
    return vtAnsiRgb(best);
}

// Both sizes must be at least 1, or clampCursor would leave the cursor at -1.
inline VtModel::VtModel(int c, int r, ColourMode m) : columns(c), rows(r), mode(m), cells(std::size_t(c * r)) {}

inline void VtModel::feed(const std::string& bytes) {
    written.clear();
    changed.clear();
    auto error = [&](const std::string& what) { errors.push_back(what); };
    auto clampCursor = [&] {
        if (row < 0) row = 0;
        if (row >= rows) row = rows - 1;
        if (column < 0) column = 0;
        if (column >= columns) column = columns - 1;
        wrapPending = false;
    };
    // Erased cells get the pen's background and the default foreground. They enter neither written
    // nor changed, and the cursor stays put.
    auto erase = [&](int r, int from, int to) {
        for (int c = from; c < to && c < columns; ++c) at(r, c) = VtCell{U' ', -1, back, false};
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char b = bytes[i];
        if (b == 0x1b) {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                // Only the ESC is skipped; the byte after it is read again as ordinary input.
                error("ESC without [");
                ++i;
                continue;
            }
            std::size_t j = i + 2;
            bool privateMode = j < bytes.size() && bytes[j] == '?';
            if (privateMode) ++j;
            std::vector<int> params;
            std::string number;
            while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
                // An empty place is kept as -1 so later parameters hold their positions: "5;;7"
                // gives 5, -1, 7.
                if (bytes[j] == ';') params.push_back(number.empty() ? -1 : std::atoi(number.c_str())), number.clear();
                else number += bytes[j];
                ++j;
            }
            // The last number has no semicolon after it. This push also runs when there are no
            // digits at all, so params[0] always exists.
            params.push_back(number.empty() ? -1 : std::atoi(number.c_str()));
            if (j >= bytes.size()) {
                error("sequence cut short");
                break;
            }
            char final = bytes[j];
            // Moved past the sequence before it is acted on, so each branch below can simply
            // continue.
            i = j + 1;
            auto param = [&](std::size_t k, int fallback) {
                return k < params.size() && params[k] >= 0 ? params[k] : fallback;
            };
            if (privateMode) {
                if (params[0] == 2026 && final == 'h') synchronized = true;
                else if (params[0] == 2026 && final == 'l') synchronized = false;
                else if (params[0] == 25 && (final == 'h' || final == 'l')) cursorVisible = final == 'h';
                else error("private mode " + std::to_string(params[0]) + final);
                continue;
            }
            switch (final) {
                // The sequence counts from 1, the model from 0: ESC [5;10H goes to row 4, column
                // 9, and a bare ESC [H to the top left.
                case 'H': row = param(0, 1) - 1, column = param(1, 1) - 1, clampCursor(); break;
                case 'A': row -= param(0, 1), clampCursor(); break;
                case 'B': row += param(0, 1), clampCursor(); break;
                case 'C': column += param(0, 1), clampCursor(); break;
                case 'D': column -= param(0, 1), clampCursor(); break;
                case 'G': column = param(0, 1) - 1, clampCursor(); break;
                case 'd': row = param(0, 1) - 1, clampCursor(); break;
                case 'X': erase(row, column, column + param(0, 1)); break;
                case 'K':
                    if (param(0, 0) != 0) error("EL with a parameter");
                    erase(row, column, columns);
                    break;
                case 'J':
                    if (param(0, 0) != 2) error("ED other than 2");
                    for (int r = 0; r < rows; ++r) erase(r, 0, columns);
                    break;
                case 'm':
                    for (std::size_t k = 0; k < params.size(); ++k) {
                        // An empty parameter counts as 0, so ESC [m resets the pen.
                        int p = param(k, 0);
                        if (p == 0) fore = back = -1, blink = false;
                        else if (p == 5) blink = true;
                        else if (p == 25) blink = false;
                        else if (p >= 30 && p <= 37) fore = vtAnsiRgb(p - 30);
                        else if (p >= 90 && p <= 97) fore = vtAnsiRgb(p - 90 + 8);
                        else if (p >= 40 && p <= 47) back = vtAnsiRgb(p - 40);
                        else if (p >= 100 && p <= 107) back = vtAnsiRgb(p - 100 + 8);
                        else if ((p == 38 || p == 48) && param(k + 1, -1) == 5 && mode == ColourMode::Cube256) {
                            (p == 38 ? fore : back) = vtCubeRgb(param(k + 2, 0));
                            // Skips the 5 and the colour number. Otherwise the 5 of 38;5;208 would
                            // be read next and turn blink on.
                            k += 2;
                        } else if ((p == 38 || p == 48) && param(k + 1, -1) == 2 && mode == ColourMode::TrueColour) {
                            (p == 38 ? fore : back) = param(k + 2, 0) << 16 | param(k + 3, 0) << 8 | param(k + 4, 0);
                            k += 4;
                        } else {
                            error("SGR " + std::to_string(p) + " in this colour mode");
                        }
                    }
                    break;
                default: error(std::string("CSI final ") + final);
            }
            continue;
        }
        if (b == '\r') {
            column = 0, wrapPending = false, ++i;
            continue;
        }
        if (b == '\n') {
            // The model has no scrolling: after the error the clamp keeps the cursor on the last
            // row.
            if (row == rows - 1) error("LF on the last row scrolls");
            ++row, clampCursor(), ++i;
            continue;
        }
        if (b < 0x20 || b == 0x7f) {
            error("control byte " + std::to_string(b));
            ++i;
            continue;
        }
        char32_t glyph = b;
        std::size_t length = 1;
        if (b >= 0xf0) glyph = b & 7, length = 4;
        else if (b >= 0xe0) glyph = b & 15, length = 3;
        else if (b >= 0xc0) glyph = b & 31, length = 2;
        else if (b >= 0x80) error("stray continuation byte");
        // Each continuation byte adds six bits: C3 B1 gives 3, then 3 << 6 | 0x31 = 0xF1, which is
        // ñ.
        for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k) glyph = glyph << 6 | (bytes[i + k] & 0x3f);
        i += length;
        if (glyph < 0x20 || (glyph >= 0x80 && glyph < 0xa0)) error("control code as a glyph");
        // Because the wrap waits for another glyph, the bottom right cell can be filled without an
        // error; only a glyph after it is reported.
        if (wrapPending) {
            column = 0;
            if (row < rows - 1) ++row;
            else error("wrap on the last row scrolls");
            wrapPending = false;
        }
        VtCell now{glyph, fore, back, blink};
        VtCell& cell = at(row, column);
        bool blank = now.glyph == U' ' && cell.glyph == U' ';  // a blank shows only its background
        // Must run before the cell is overwritten below, as it compares with what the cell showed
        // until now.
        if (cell.glyph != now.glyph || cell.back != now.back ||
            (!blank && (cell.fore != now.fore || cell.blink != now.blink)))
            changed.insert({row, column});
        cell = now;
        written.insert({row, column});
        if (column == columns - 1) wrapPending = true;
        else ++column;
    }
}

}  // namespace zandrovia
