// Key decoding for the terminal: the bytes of CSI and SS3 sequences, Alt+letter,
// UTF-8 and the control keys become key texts. Modifiers are ignored.
#include "console/terminal/terminal.h"

namespace zandrovia {

namespace {

constexpr char ESC = 0x1b;
constexpr std::size_t LONGEST_SEQUENCE = 32;  // a longer sequence is noise, dropped

// The key a CSI or SS3 sequence ends in, by its final byte; "" when none.
std::string finalKey(char final) {
    switch (final) {
        case 'A': return extendedKey(SCAN_UP);
        case 'B': return extendedKey(SCAN_DOWN);
        case 'C': return extendedKey(SCAN_RIGHT);
        case 'D': return extendedKey(SCAN_LEFT);
        case 'H': return extendedKey(SCAN_HOME);
        case 'F': return extendedKey(SCAN_END);
        case 'P': return extendedKey(SCAN_F1);
        case 'Q': return extendedKey(SCAN_F1 + 1);
        case 'R': return extendedKey(SCAN_F1 + 2);
        case 'S': return extendedKey(SCAN_F1 + 3);
        default: return std::string();
    }
}

// The key of "CSI n ~" (vt220 and rxvt numbering); "" when none.
std::string tildeKey(int n) {
    switch (n) {
        case 1: case 7: return extendedKey(SCAN_HOME);
        case 2: return extendedKey(SCAN_INS);
        case 3: return extendedKey(SCAN_DEL);
        case 4: case 8: return extendedKey(SCAN_END);
        case 5: return extendedKey(SCAN_PGUP);
        case 6: return extendedKey(SCAN_PGDN);
        case 11: case 12: case 13: case 14: case 15: return extendedKey(SCAN_F1 + n - 11);
        case 17: case 18: case 19: case 20: case 21: return extendedKey(SCAN_F1 + 5 + n - 17);
        case 23: return extendedKey(SCAN_F11);
        case 24: return extendedKey(SCAN_F12);
        default: return std::string();
    }
}

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What one step of decoding found at the front of the bytes.
struct Step {
    std::size_t used = 0;       // bytes consumed; 0: incomplete, wait for more
    std::string key;            // "" when the bytes are dropped
    bool overlong = false;      // a sequence too long to be a key: drop the rest of it as it comes
};

// ECMA-48: parameter bytes, then intermediate bytes, then one final byte. A sequence
// that breaks this, or runs past LONGEST_SEQUENCE, is dropped whole.
bool parameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3f; }
bool intermediateByte(unsigned char c) { return c >= 0x20 && c <= 0x2f; }
bool finalByte(unsigned char c) { return c >= 0x40 && c <= 0x7e; }

// Where a sequence breaks off without its final byte: an Esc begins a new sequence
// and is decoded anew; any other byte is dropped with the broken sequence.
Step brokenOff(std::string_view in, std::size_t at) {
    return {in[at] == ESC ? at : at + 1, ""};
}

Step csi(std::string_view in, bool final) {
    // in starts with ESC '['
    if (in.size() < 3) return final ? Step{1, std::string(1, ESC)} : Step{};
    if (in[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
        if (in.size() < 4) return final ? Step{3, ""} : Step{};
        char c = in[3];
        return {4, c >= 'A' && c <= 'E' ? extendedKey(SCAN_F1 + (c - 'A')) : std::string()};
    }
    std::size_t at = 2;
    bool intermediates = false, malformed = false;
    for (; at < in.size() && at < LONGEST_SEQUENCE; ++at) {
        unsigned char c = in[at];
        if (parameterByte(c)) malformed |= intermediates;
        else if (intermediateByte(c)) intermediates = true;
        else break;
    }
    if (at >= LONGEST_SEQUENCE) return {at, "", true};
    if (at >= in.size()) return final ? Step{at, ""} : Step{};
    if (!finalByte((unsigned char)in[at])) return brokenOff(in, at);
    std::string_view params = in.substr(2, at - 2);
    Step step{at + 1, ""};
    if (malformed) return step;
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return step;  // private: mouse, replies
    int first = 0;
    for (std::size_t i = 0; i < params.size() && params[i] >= '0' && params[i] <= '9'; ++i)
        first = first * 10 + (params[i] - '0'), first = first > 1000 ? 1000 : first;
    unsigned char last = in[at];
    step.key = last == '~' ? tildeKey(first) : finalKey(char(last));
    return step;
}

Step ss3(std::string_view in, bool final) {
    // in starts with ESC 'O'; some terminals put modifier digits before the final byte
    std::size_t at = 2;
    while (at < in.size() && at < LONGEST_SEQUENCE && ((in[at] >= '0' && in[at] <= '9') || in[at] == ';')) ++at;
    if (at >= LONGEST_SEQUENCE) return {at, "", true};
    if (at >= in.size()) {
        if (!final) return {};
        return at == 2 ? Step{2, extendedKey(letterScanCode('O'))} : Step{at, ""};
    }
    if (!finalByte((unsigned char)in[at])) return at == 2 ? Step{2, extendedKey(letterScanCode('O'))} : brokenOff(in, at);
    if (in[at] == 'M') return {at + 1, "\r"};  // keypad Enter
    return {at + 1, finalKey(in[at])};
}

Step escape(std::string_view in, bool final, const std::vector<KeyDecoder::Sequence>& extra) {
    const KeyDecoder::Sequence* best = nullptr;
    bool longer = false;
    for (const auto& s : extra) {
        if (in.substr(0, s.bytes.size()) == s.bytes) {
            if (!best || s.bytes.size() > best->bytes.size()) best = &s;
        } else if (s.bytes.size() > in.size() && std::string_view(s.bytes).substr(0, in.size()) == in) {
            longer = true;
        }
    }
    if (longer && !final) return {};
    if (best) return {best->bytes.size(), best->keyText};
    if (in.size() < 2) return final ? Step{1, std::string(1, ESC)} : Step{};
    unsigned char next = in[1];
    if (next == '[') return csi(in, final);
    if (next == 'O') return ss3(in, final);
    if (isLetter(next)) return {2, extendedKey(letterScanCode(char(next)))};
    return {1, std::string(1, ESC)};  // Esc, then the next byte on its own
}

Step utf8Char(std::string_view in, bool final) {
    unsigned char lead = in[0];
    std::size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                       : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
    if (length == 0) return {1, ""};
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= in.size()) return final ? Step{i, ""} : Step{};
        if (((unsigned char)in[i] & 0xc0) != 0x80) return {i, ""};
    }
    std::string code = cp437(in.substr(0, length));
    if (code.size() != 1 || code == "?") return {length, ""};  // no code page 437 glyph
    return {length, code};
}

Step plain(unsigned char c) {
    if (c == 127) return {1, std::string(1, KEY_BACKSPACE)};
    if (c == '\n') return {1, std::string(1, KEY_ENTER)};
    if (c == 0) return {1, extendedKey(3)};  // Ctrl+@, as the PC keyboard gives it
    return {1, std::string(1, char(c))};
}

}  // namespace

void KeyDecoder::addSequence(const std::string& bytes, const std::string& keyText) {
    if (bytes.size() < 2 || bytes[0] != ESC || keyText.empty()) return;
    for (auto& s : extra)
        if (s.bytes == bytes) return;  // the first announcement of a sequence wins
    extra.push_back({bytes, keyText});
}

void KeyDecoder::decode(bool final, std::vector<std::string>& keys) {
    std::size_t at = 0;
    while (at < pending.size()) {
        std::string_view rest = std::string_view(pending).substr(at);
        unsigned char c = rest[0];
        if (discarding) {  // the rest of an overlong sequence, up to its final byte
            if (parameterByte(c) || intermediateByte(c)) {
                ++at;
                continue;
            }
            discarding = false;
            if (c != ESC) ++at;
            continue;
        }
        Step step = c == ESC ? escape(rest, final, extra) : c >= 0x80 ? utf8Char(rest, final) : plain(c);
        if (step.used == 0) break;
        if (!step.key.empty()) keys.push_back(step.key);
        discarding = step.overlong;
        at += step.used;
    }
    pending.erase(0, at);
}

void KeyDecoder::feed(std::string_view bytes, double now, std::vector<std::string>& keys) {
    flush(now, keys);
    if (discarding && now >= lastByteAt + ESC_TIMEOUT) discarding = false;  // a pause ends a sequence
    lastByteAt = now;
    if (pending.empty()) pendingSince = now;
    pending.append(bytes);
    std::size_t before = pending.size();
    decode(false, keys);
    if (pending.size() != before && !pending.empty()) pendingSince = now;  // a new sequence began
}

void KeyDecoder::flush(double now, std::vector<std::string>& keys) {
    if (!pending.empty() && now >= deadline()) decode(true, keys);
}

}  // namespace zandrovia
