// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437: every code 0..255 to its glyph, and conversion to and from UTF-8.
#include "console/core/core.h"

#include <array>
#include <unordered_map>

namespace zandrovia {

namespace {

// Codes 1..31 and 127 are glyphs on the text screen, never control codes.
// clang-format off
constexpr char32_t GLYPHS[256] = {
    U' ',    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

const std::unordered_map<char32_t, uint8_t>& reverseTable() {
    // Built on the first call and kept for the life of the program, so later conversions pay only
    // for the lookups.
    static const std::unordered_map<char32_t, uint8_t> table = [] {
        std::unordered_map<char32_t, uint8_t> t;
        // Counting down lets the lowest code win where a glyph occurs twice. The plain space
        // stands at 0 and at 32, so it comes out of this loop as 0.
        for (int code = 255; code >= 0; --code) t[GLYPHS[code]] = uint8_t(code);
        for (int code = 0; code < 32; ++code) t[char32_t(code)] = uint8_t(code);  // control bytes stay bytes
        // Puts the space back to 32; without this, converted text would carry 0 bytes for its
        // blanks.
        t[U' '] = ' ';
        t[U'β'] = 0xE1;  // the German sharp s and the Greek beta share one glyph
        // The glyph table holds the micro sign U+00B5; this adds the Greek letter U+03BC, which
        // looks the same. Both extra entries work one way: utf8 gives back the table's own
        // character.
        t[U'μ'] = 0xE6;
        return t;
    }();
    return table;
}

}  // namespace

char32_t glyphOf(uint8_t code) { return GLYPHS[code]; }

// The lead byte tells the length and the following bytes carry six bits apiece: U+2500 becomes E2
// 94 80. All of GLYPHS lies below 0x10000, so utf8 needs three bytes a glyph at most.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Gives one byte for a decoded character, '?' where the code page has no glyph for it. Malformed
// input never stops the conversion with an error; it too shows as '?'.
std::string cp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto& table = reverseTable();
    for (std::size_t i = 0; i < text.size();) {
        // Unsigned, so that bytes from 0x80 up compare as 128..255 in the tests below.
        unsigned char b = text[i];
        char32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead, or 0xF8 and above: one '?' and on to the next
            // byte.
            out += '?';
            ++i;
            continue;
        }
        // The last byte needed is at i + extra. With 5 bytes, i = 3 and extra = 2 that would be
        // index 5, past the end, so a single '?' stands for all that remains.
        if (i + extra >= text.size() && extra > 0) {  // a sequence cut short
            out += '?';
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = text[i + k];
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // E2 94 80 gives 2, then 0x94, then 0x2500, which the table turns into 0xC4.
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out += '?';
            // Steps over the lead byte alone, so the byte that broke the sequence is read afresh:
            // C3 41 gives "?A".
            ++i;
            continue;
        }
        i += extra + 1;
        auto found = table.find(c);
        out += found == table.end() ? '?' : char(found->second);
    }
    return out;
}

// Control codes come out as their glyphs: byte 10 becomes ◙, which cp437 turns back into 10. Byte
// 0 becomes a space and returns as 32.
std::string utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    // The unsigned loop variable keeps codes above 127 from becoming negative indexes.
    for (unsigned char code : text) appendUtf8(out, GLYPHS[code]);
    return out;
}

}  // namespace zandrovia
