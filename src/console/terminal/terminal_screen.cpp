// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal renderer: the screen model centred in the terminal, the border around
// it, and a shadow of what the terminal shows so that only changed cells are sent.
//
// Sections: colours, cells, cursor moves, rendering.
#include "console/terminal/terminal.h"

#include <cstring>

namespace zandrovia {

namespace {

// Display colours run from 0 to 63, so the first cell drawn after a reset never matches this pen
// and its colour is sent.
constexpr uint8_t UNKNOWN_COLOUR = 0xFE;  // the pen after a reset: the terminal's own default

// Collects the digits from the last to the first and appends them in reverse: 128 is stored as 8,
// 2, 1. The do loop runs once even for 0, which gives "0". n must not be negative.
void appendNumber(std::string& out, int n) {
    char digits[12];
    int length = 0;
    do digits[length++] = char('0' + n % 10), n /= 10;
    while (n > 0);
    while (length > 0) out += digits[--length];
}

// Colours -------------------------------------------------------------------

int distance(uint32_t a, uint32_t b) {
    int dr = int(a >> 16) - int(b >> 16), dg = int((a >> 8) & 255) - int((b >> 8) & 255),
        db = int(a & 255) - int(b & 255);
    // The squared distance is enough, since callers only compare. Its largest value, 3 * 255 * 255
    // = 195075, fits an int.
    return dr * dr + dg * dg + db * db;
}

// Takes indexes 16 to 255 only. Index 110 gives i = 94, whose base-6 digits 2, 3, 4 select 135,
// 175, 215; the greys run from 8 at 232 to 238 at 255.
uint32_t cubeRgb(int index) {
    if (index >= 232) {
        uint32_t v = uint32_t(8 + 10 * (index - 232));
        return v << 16 | v << 8 | v;
    }
    static const uint32_t LEVELS[6] = {0, 95, 135, 175, 215, 255};
    int i = index - 16;
    return LEVELS[i / 36] << 16 | LEVELS[(i / 6) % 6] << 8 | LEVELS[i % 6];
}

// The 64 display colours as the nearest of the fixed 256-colour cube and grey ramp
// (indexes 0..15 are left out: terminals theme them).
const uint8_t* cubeTable() {
    static uint8_t table[64];
    static bool made = false;
    if (!made) {
        for (int colour = 0; colour < 64; ++colour) {
            int best = 16;
            // The comparison is strict, so the lower index wins a tie.
            for (int index = 16; index < 256; ++index)
                if (distance(cubeRgb(index), displayRgb(colour)) < distance(cubeRgb(best), displayRgb(colour)))
                    best = index;
            table[colour] = uint8_t(best);
        }
        made = true;
    }
    return table;
}

// The 64 display colours as the nearest of the 16 standard text colours, as ANSI
// colour numbers 0..15.
const uint8_t* ansiTable() {
    // Text colours keep blue in bit 0 and red in bit 2, ANSI numbers the other way round: text 1
    // (blue) becomes 4, text 6 becomes 3.
    static const uint8_t ANSI_OF_TEXT_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    static uint8_t table[64];
    static bool made = false;
    if (!made) {
        for (int colour = 0; colour < 64; ++colour) {
            int best = 0;
            for (int n = 1; n < 16; ++n)
                if (distance(displayRgb(startPalette(n)), displayRgb(colour)) <
                    distance(displayRgb(startPalette(best)), displayRgb(colour)))
                    best = n;
            // Bit 3, the bright half, is the same in both numberings: text 12 becomes 1 + 8 = 9.
            table[colour] = uint8_t(ANSI_OF_TEXT_COLOUR[best & 7] + (best & 8));
        }
        made = true;
    }
    return table;
}

// Appends only the parameters; pen() supplies the escape before them and the closing m. The colour
// indexes 64-entry tables in the two indexed modes, so it must be below 64.
void appendColour(std::string& out, ColourMode mode, bool fore, uint8_t colour) {
    if (mode == ColourMode::TrueColour) {
        uint32_t rgb = displayRgb(colour);
        out += fore ? "38;2;" : "48;2;";
        appendNumber(out, int(rgb >> 16));
        out += ';';
        appendNumber(out, int((rgb >> 8) & 255));
        out += ';';
        appendNumber(out, int(rgb & 255));
    } else if (mode == ColourMode::Cube256) {
        out += fore ? "38;5;" : "48;5;";
        appendNumber(out, cubeTable()[colour]);
    } else {
        int n = ansiTable()[colour];
        // Colours 0..7 use 30..37 or 40..47, bright ones 90..97 or 100..107: n = 9 gives 91 as
        // foreground and 101 as background.
        appendNumber(out, (n < 8 ? (fore ? 30 : 40) : (fore ? 90 : 100)) + (n & 7));
    }
}

// Cells ---------------------------------------------------------------------

// What the right half of a double-width cell shows: horizontal strokes and blocks go
// on, box corners that join to the right continue as their line, the rest is blank.
char32_t rightHalf(char32_t glyph) {
    switch (glyph) {
        case U'█':
        case U'▀':
        case U'▄':
        case U'░':
        case U'▒':
        case U'▓':
        case U'═':
        case U'─': return glyph;
        // The block fills the right half of the wide cell, so this column is solid; wanted()
        // blanks the left one.
        case U'▐': return U'█';
        // The horizontal stroke decides the group, not the vertical one: ╒ goes on as a double
        // line, ╓ as a single one.
        case U'╔':
        case U'╚':
        case U'╠':
        case U'╦':
        case U'╩':
        case U'╬':
        case U'╒':
        case U'╘':
        case U'╞':
        case U'╤':
        case U'╧':
        case U'╪': return U'═';
        case U'┌':
        case U'└':
        case U'├':
        case U'┬':
        case U'┴':
        case U'┼':
        case U'╓':
        case U'╙':
        case U'╟':
        case U'╥':
        case U'╨':
        case U'╫': return U'─';
        // Letters and digits end up here, so 40-column text shows each character followed by a
        // blank.
        default: return U' ';
    }
}

// normalised() turns both blanks into a plain space, so swapping one for the other sends nothing.
bool blankGlyph(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

// A blank shows no foreground and no blink, a full block no background: such cells
// compare equal whatever those colours are, and the pen need not change for them.
TerminalCell normalised(char32_t glyph, uint8_t fore, uint8_t back, bool blink) {
    if (blankGlyph(glyph)) return {U' ', ANY_COLOUR, back, false};
    if (glyph == U'█') return {glyph, fore, ANY_COLOUR, blink};
    return {glyph, fore, back, blink};
}

}  // namespace

std::string screenAsText(const ScreenModel& model) {
    std::string out;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        int end = model.width;
        while (end > 0 && blankGlyph(glyphOf(model.cells[row][end - 1].code))) --end;
        // Blank rows are dropped altogether, so line numbers in the text need not match screen
        // rows.
        if (end == 0) continue;
        for (int column = 0; column < end; ++column) appendUtf8(out, glyphOf(model.cells[row][column].code));
        out += '\n';
    }
    return out;
}

// Looks at the last screen row alone, and reports it only when the terminal is too short and that
// row holds something visible.
bool TerminalScreen::lacksRowFor(const ScreenModel& model) const {
    if (look.rows >= SCREEN_ROWS) return false;
    for (int column = 0; column < model.width; ++column)
        if (!blankGlyph(glyphOf(model.cells[SCREEN_ROWS - 1][column].code))) return true;
    return false;
}

ColourMode chooseColourMode(const char* colorterm, const char* term, int terminfoColours) {
    // Either string may be null. An exact match here wins over whatever terminfo reports.
    if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ColourMode::TrueColour;
    if (terminfoColours >= 256 || (term && std::strstr(term, "256color"))) return ColourMode::Cube256;
    return ColourMode::Ansi16;
}

// Gives the cell that should stand at a column of the 80-column area. A 40-column model is
// doubled: columns 10 and 11 both come from model column 5, as its left and right half.
TerminalCell TerminalScreen::wanted(const ScreenModel& model, int row, int column) {
    bool doubled = model.width == 40;
    const ScreenCell& cell = model.cells[row][doubled ? column / 2 : column];
    char32_t glyph = glyphOf(cell.code);
    if (doubled) {
        if (column & 1) glyph = rightHalf(glyph);
        else if (glyph == U'▐') glyph = U' ';
        else if (glyph == U'▌') glyph = U'█';
    }
    // The attribute holds the foreground in bits 0..3, the background in bits 4..6 and blink in
    // bit 7: 0x9E is foreground 14 on background 1, blinking. The palette turns both into display
    // colours.
    return normalised(glyph, model.palette[cell.attr & 15], model.palette[(cell.attr >> 4) & 7], cell.attr & 0x80);
}

void TerminalScreen::configure(const TerminalLook& newLook) {
    look = newLook;
    invalidate();
}

// Sends nothing itself; it forgets all that is known of the terminal, so that the next render()
// repaints everything.
void TerminalScreen::invalidate() {
    full = true;
    shadow.assign(SCREEN_ROWS * SCREEN_MAX_COLUMNS, TerminalCell{});
    // A negative position means unknown, which makes moveTo() use the absolute form.
    cursorRow = cursorColumn = -1;
    penFore = penBack = UNKNOWN_COLOUR;
    // Neither 0 nor 1, so the next visible glyph sets blink explicitly.
    penBlink = -1;
    border = 0xFF;
}

// Cursor moves --------------------------------------------------------------

// Moves the cursor to 0-based terminal row and column by the shortest sequence.
void TerminalScreen::moveTo(std::string& out, int row, int column) {
    if (row == cursorRow && column == cursorColumn) return;
    // The absolute form always works and is the one to beat. It counts from 1, and a missing
    // column means 1, so column 0 is left out.
    std::string best = "\x1b[";
    appendNumber(best, row + 1);
    if (column > 0) {
        best += ';';
        appendNumber(best, column + 1);
    }
    best += 'H';
    if (cursorRow >= 0 && cursorColumn >= 0) {
        std::string vertical;
        int down = row - cursorRow;
        // Up to four line feeds are no longer than a sequence such as ESC [ 4 B, which takes four
        // bytes.
        if (down > 0 && down <= 4) vertical.assign(down, '\n');  // no output processing: LF only goes down
        else if (down != 0) {
            vertical = "\x1b[";
            appendNumber(vertical, down > 0 ? down : -down);
            vertical += down > 0 ? 'B' : 'A';
        }
        std::string horizontal;
        int right = column - cursorColumn;
        if (right != 0) {
            if (column == 0) horizontal = "\r";
            else {
                horizontal = "\x1b[";
                if (right != 1 && right != -1) appendNumber(horizontal, right > 0 ? right : -right);
                horizontal += right > 0 ? 'C' : 'D';
            }
            // Writing the cells in between again may be shorter, when the pen suits them.
            if (right > 0 && right <= 6 && row >= top() && row < top() + SCREEN_ROWS && cursorColumn >= left() &&
                column <= left() + SCREEN_MAX_COLUMNS) {
                std::string again;
                // Stops as soon as the text is no shorter than the sequence; the size check below
                // then discards the partial run. Two ASCII letters beat the four bytes of ESC [ 2
                // C, two box glyphs of three bytes each do not.
                for (int c = cursorColumn; c < column && again.size() < horizontal.size(); ++c) {
                    const TerminalCell& cell = shadow[(row - top()) * SCREEN_MAX_COLUMNS + (c - left())];
                    // A zero glyph marks unknown content, which cannot be repeated. Blink matters
                    // only where a foreground shows.
                    bool suits = cell.glyph != 0 && (cell.fore == ANY_COLOUR || cell.fore == penFore) &&
                                 (cell.back == ANY_COLOUR || cell.back == penBack) &&
                                 (cell.fore == ANY_COLOUR || int(cell.blink) == penBlink);
                    if (!suits) {
                        again.clear();
                        break;
                    }
                    appendUtf8(again, cell.glyph);
                }
                if (!again.empty() && again.size() < horizontal.size()) horizontal = again;
            }
        }
        // The vertical move goes first, because the cells written again belong to the target row.
        if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
    }
    out += best;
    cursorRow = row;
    cursorColumn = column;
}

// Sets the colours and blink of the next glyph, changing only what it shows.
void TerminalScreen::pen(std::string& out, uint8_t fore, uint8_t back, bool blink) {
    // ANY_COLOUR leaves that part of the pen alone. The pen fields change only together with what
    // is sent, so they keep matching the terminal.
    bool setFore = fore != ANY_COLOUR && fore != penFore;
    bool setBack = back != ANY_COLOUR && back != penBack;
    bool setBlink = fore != ANY_COLOUR && int(blink) != penBlink;
    if (!setFore && !setBack && !setBlink) return;
    out += "\x1b[";
    bool first = true;
    auto part = [&]() {
        if (!first) out += ';';
        first = false;
    };
    if (setBlink) {
        part();
        out += blink ? "5" : "25";
        penBlink = blink;
    }
    if (setFore) {
        part();
        appendColour(out, look.colours, true, fore);
        penFore = fore;
    }
    if (setBack) {
        part();
        appendColour(out, look.colours, false, back);
        penBack = back;
    }
    out += 'm';
}

// Paints everything outside the 80 x 25 area in one colour.
void TerminalScreen::paintBorder(std::string& out, uint8_t colour) {
    pen(out, ANY_COLOUR, colour, false);
    auto blanks = [&](int row, int column, int count, bool toEnd) {
        // The strip beside the area is empty when the area reaches the terminal's edge.
        if (count <= 0) return;
        moveTo(out, row, column);
        // With bce an erase takes the pen's background. Neither erase moves the cursor, so the
        // tracked position stays valid.
        if (look.bce && toEnd) {
            out += "\x1b[K";
        } else if (look.bce) {
            out += "\x1b[";
            appendNumber(out, count);
            out += 'X';
        } else {
            // Without bce an erase may not use the pen's background, so real spaces are written
            // and the cursor moves with them.
            out.append(std::size_t(count), ' ');
            cursorColumn = column + count;
            if (cursorColumn >= look.columns) cursorRow = cursorColumn = -1;  // the wrap is pending
        }
    };
    int areaRight = left() + SCREEN_MAX_COLUMNS;
    for (int row = 0; row < look.rows; ++row) {
        if (row < top() || row >= top() + SCREEN_ROWS) {
            blanks(row, 0, look.columns, true);
        } else {
            blanks(row, 0, left(), false);
            blanks(row, areaRight, look.columns - areaRight, true);
        }
    }
    border = colour;
}

// Rendering -----------------------------------------------------------------

std::string TerminalScreen::render(const ScreenModel& model) {
    if (!full && model.version == version) return std::string();
    version = model.version;
    std::string out = "\x1b[?2026h";
    // Only the opening of the synchronised update is in the string so far; a size still equal to
    // this at the end means nothing needs sending.
    const std::size_t empty = out.size();
    if (full) {
        out += "\x1b[0m";
        penFore = penBack = UNKNOWN_COLOUR;
        // The reset turns blink off for certain, while the default colours stay unknown.
        penBlink = 0;
        if (look.bce) {  // one erase paints the border; every cell follows anyway
            pen(out, ANY_COLOUR, model.palette[0], false);
            out += "\x1b[2J";
            border = model.palette[0];
        }
        full = false;
    }
    // After a full reset without bce the border is still 0xFF, which matches no display colour, so
    // it is painted here.
    if (border != model.palette[0]) paintBorder(out, model.palette[0]);
    // Rows that would fall below the terminal are left out: with top() at 0, a terminal of 24 rows
    // gets 24.
    int rows = top() + SCREEN_ROWS > look.rows ? look.rows - top() : SCREEN_ROWS;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < SCREEN_MAX_COLUMNS; ++column) {
            TerminalCell cell = wanted(model, row, column);
            TerminalCell& shown = shadow[row * SCREEN_MAX_COLUMNS + column];
            if (cell == shown) continue;
            moveTo(out, top() + row, left() + column);
            pen(out, cell.fore, cell.back, cell.blink);
            appendUtf8(out, cell.glyph);
            shown = cell;
            // A glyph in the last column leaves the cursor there until the next one wraps, so a
            // relative move from it would be unreliable.
            if (++cursorColumn >= look.columns) cursorRow = cursorColumn = -1;  // the wrap is pending
        }
    }
    int cursorColumnShown = model.cursorColumn > model.width ? model.width : model.cursorColumn;
    // The model's cursor counts from 1. Column 40 of a 40-column screen becomes cell 78, the left
    // half of its pair.
    int cursorCell = (cursorColumnShown - 1) * (model.width == 40 ? 2 : 1);
    bool cursorOff = model.cursorRow > rows;  // on the row this terminal lacks
    if (cursorOff != cursorHidden) {
        out += cursorOff ? "\x1b[?25l" : "\x1b[?25h";
        cursorHidden = cursorOff;
    }
    if (!cursorOff) moveTo(out, top() + model.cursorRow - 1, left() + cursorCell);
    if (out.size() == empty) return std::string();
    out += "\x1b[?2026l";
    return out;
}

// Writes straight to the terminal without moveTo(), pen() or the shadow, and therefore invalidates
// them at the end so that the next render() starts afresh.
std::string TerminalScreen::renderTooSmall(int rowsWanted) {
    std::string size = "80 x ";
    appendNumber(size, rowsWanted);
    // clang-format off
    const std::string LINES[] = {
        "Please make the terminal at least " + size + ".",
        "Agrande la terminal a " + size + " como mínimo.",
    };
    // clang-format on
    std::string now = "(";
    appendNumber(now, look.columns);
    now += " x ";
    appendNumber(now, look.rows);
    now += ')';
    std::string out = "\x1b[?2026h\x1b[0m\x1b[2J";
    // Starts one row above the middle, clamped to the top: 24 rows give 11, a single row gives 0.
    int first = look.rows / 2 - 1 < 0 ? 0 : look.rows / 2 - 1;
    int row = first;
    auto line = [&](const std::string& text) {
        std::u32string glyphs;
        // Centring needs characters, not bytes, so two-byte sequences are joined: C3 AD becomes
        // 0xED, the í.
        for (std::size_t i = 0; i < text.size();) {  // the texts hold only Latin-1 letters
            unsigned char c = text[i];
            if (c < 0x80) glyphs += char32_t(c), i += 1;
            else glyphs += char32_t(((c & 0x1f) << 6) | (text[i + 1] & 0x3f)), i += 2;
        }
        if (int(glyphs.size()) > look.columns) glyphs.resize(std::size_t(look.columns > 0 ? look.columns : 0));
        if (row >= look.rows) return;
        out += "\x1b[";
        appendNumber(out, row + 1);
        out += ';';
        // A text of 42 characters on 70 columns starts at 28 / 2 + 1 = 15, counted from 1.
        appendNumber(out, (look.columns - int(glyphs.size())) / 2 + 1);
        out += 'H';
        for (char32_t g : glyphs) appendUtf8(out, g);
        ++row;
    };
    for (const std::string& text : LINES) line(text);
    line(now);
    out += "\x1b[?2026l";
    invalidate();
    return out;
}

}  // namespace zandrovia
