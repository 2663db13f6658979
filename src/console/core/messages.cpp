// SPDX-License-Identifier: GPL-2.0-or-later
// One-line messages, and the notes that wait until the display is given back.
#include "console/core/messages.h"

#include "console/console.h"

#include <cstdio>
#include <vector>

namespace zandrovia {

namespace {

constexpr std::size_t NOTES_KEPT = 8;  // a program that keeps noting (a fuzzer) holds no more
std::vector<std::string> notes;

// The length of the valid UTF-8 sequence at the start of bytes that is not a C1
// control, 0 if there is none.
std::size_t sequenceLength(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = byte(0);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    char32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
    bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code < 0xA0)) return 0;
    return length;
}

}  // namespace

std::string echo(std::string_view bytes, std::size_t limit) {
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < bytes.size(); ++shown) {
        if (shown == limit) return out + "...";
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = c >= 0x80 ? sequenceLength(bytes.substr(i)) : 1;
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c >= 0x20 && c != 0x7F && length > 0) out.append(bytes.substr(i, length));
        else {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
        i += length > 0 ? length : 1;
    }
    return out;
}

void printMessage(const std::string& line) { std::fprintf(stderr, "zandrovia: %s\n", line.c_str()); }

void consoleNote(const std::string& text) {
    if (notes.size() < NOTES_KEPT) notes.push_back(echo(text, 4 * ECHO_LIMIT));
}

void printNotes() {
    for (const std::string& note : notes) printMessage(note);
    notes.clear();
}

}  // namespace zandrovia
