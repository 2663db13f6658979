// SPDX-License-Identifier: GPL-2.0-or-later
// Key decoding for the terminal: the bytes of CSI and SS3 sequences, Alt+letter,
// UTF-8 and the control keys become key texts; the kitty keyboard protocol's key
// events become presses and releases. Modifiers are ignored, except that Ctrl and Alt
// on a letter of a kitty event give the key texts the same keys give without it.
#include "console/terminal/terminal.h"

#include <algorithm>

namespace zandrovia {

namespace {

constexpr char ESC = 0x1b;
constexpr std::size_t LONGEST_SEQUENCE = 32;  // a longer sequence is noise, dropped
constexpr std::size_t MOST_HELD = 16;          // keys held at once; more are dropped, as a keyboard's rollover does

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
        case 1:
        case 7: return extendedKey(SCAN_HOME);
        case 2: return extendedKey(SCAN_INS);
        case 3: return extendedKey(SCAN_DEL);
        case 4:
        case 8: return extendedKey(SCAN_END);
        case 5: return extendedKey(SCAN_PGUP);
        case 6: return extendedKey(SCAN_PGDN);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return extendedKey(SCAN_F1 + n - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return extendedKey(SCAN_F1 + 5 + n - 17);
        case 23: return extendedKey(SCAN_F11);
        case 24: return extendedKey(SCAN_F12);
        default: return std::string();
    }
}

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Key identities of the sequences that are not kitty key codes, above every code point.
constexpr int TILDE_KEYS = 0x200000, LETTER_KEYS = 0x300000, LINUX_KEYS = 0x400000;
constexpr int LARGEST_NUMBER = 0x10FFFF;  // numbers are capped: none of them means more

// The parameters of a CSI sequence: fields split by ';', sub-fields by ':'.
struct Fields {
    std::string_view params;
    explicit Fields(std::string_view p) : params(p) {}

    std::string_view field(std::size_t index) const {
        std::string_view rest = params;
        for (std::size_t i = 0; i < index; ++i) {
            std::size_t semicolon = rest.find(';');
            if (semicolon == std::string_view::npos) return {};
            rest.remove_prefix(semicolon + 1);
        }
        return rest.substr(0, rest.find(';'));
    }
    static std::string_view sub(std::string_view f, std::size_t index) {
        for (std::size_t i = 0; i < index; ++i) {
            std::size_t colon = f.find(':');
            if (colon == std::string_view::npos) return {};
            f.remove_prefix(colon + 1);
        }
        return f.substr(0, f.find(':'));
    }
    static int value(std::string_view digits, int fallback) {
        if (digits.empty()) return fallback;
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return fallback;
            n = n * 10 + (c - '0');
            if (n > LARGEST_NUMBER) n = LARGEST_NUMBER;
        }
        return n;
    }
    // Field index, sub-field subIndex, as a number; fallback when absent or not a number.
    int number(std::size_t index, std::size_t subIndex = 0, int fallback = 0) const {
        return value(sub(field(index), subIndex), fallback);
    }
    // Field index as the code points of a text, UTF-8 encoded.
    std::string text(std::size_t index) const {
        std::string out;
        std::string_view f = field(index);
        while (!f.empty()) {
            std::string_view part = sub(f, 0);
            int c = value(part, 0);
            if (c > 0 && c <= 0x10FFFF) appendUtf8(out, char32_t(c));
            if (part.size() >= f.size()) break;
            f.remove_prefix(part.size() + 1);
        }
        return out;
    }
};

// The key text of a kitty key code (a code point, or one of the protocol's own
// numbers for keys without one), with the modifier bits and the text it typed.
std::string kittyKey(int code, int modifiers, const std::string& text) {
    bool alt = modifiers & 2, ctrl = modifiers & 4, shift = modifiers & 1;
    switch (code) {
        case 27: return std::string(1, KEY_ESC);
        case 13:
        case 57414: return std::string(1, KEY_ENTER);
        case 9: return std::string(1, KEY_TAB);
        case 8:
        case 127: return std::string(1, KEY_BACKSPACE);
        case 57417: return extendedKey(SCAN_LEFT);     // the keypad without Num Lock
        case 57418: return extendedKey(SCAN_RIGHT);
        case 57419: return extendedKey(SCAN_UP);
        case 57420: return extendedKey(SCAN_DOWN);
        case 57421: return extendedKey(SCAN_PGUP);
        case 57422: return extendedKey(SCAN_PGDN);
        case 57423: return extendedKey(SCAN_HOME);
        case 57424: return extendedKey(SCAN_END);
        case 57425: return extendedKey(SCAN_INS);
        case 57426: return extendedKey(SCAN_DEL);
        default: break;
    }
    static const char KEYPAD[] = "0123456789./*-+\r=,";  // 57399 KP_0 .. 57416 KP_SEPARATOR
    if (code >= 57399 && code <= 57416) return text.empty() ? std::string(1, KEYPAD[code - 57399]) : cp437(text);
    if (code >= 57344 && code <= 63743) return std::string();  // modifiers, locks, media, F13 and on
    if (alt && code < 128 && isLetter((unsigned char)code)) return extendedKey(letterScanCode(char(code)));
    if (ctrl) {
        if (code >= 'a' && code <= 'z') return std::string(1, char(code - 'a' + 1));
        if (code == '@' || code == ' ' || code == '2') return extendedKey(3);
        if (code == '[' || code == '\\' || code == ']') return std::string(1, char(code - '[' + 27));
        return std::string();
    }
    std::string typed = text;
    if (typed.empty() && code >= 32) {
        appendUtf8(typed, char32_t(shift && code >= 'a' && code <= 'z' ? code - 32 : code));
    }
    if (typed == "?") return typed;
    std::string key = cp437(typed);
    return key.size() == 1 && key != "?" ? key : std::string();  // one glyph of code page 437, or nothing
}

// What one step of decoding found at the front of the bytes.
struct Step {
    std::size_t used = 0;       // bytes consumed; 0: incomplete, wait for more
    std::string key;            // "" when the bytes are dropped
    bool overlong = false;      // a sequence too long to be a key: drop the rest of it as it comes
    KeyEventKind kind = KeyEventKind::Typed;  // Press for the key of an escape sequence
    int event = 1;              // Press: 1 a press, 2 a repeat, 3 a release
    int identity = 0;           // Press: the key, whatever its modifiers
    int flags = 0;              // KeyboardFlags
};

// A key of an escape sequence: with releases, it is held until its release.
Step pressed(std::size_t used, std::string key, int identity, int event = 1) {
    Step step{used, std::move(key)};
    step.kind = KeyEventKind::Press;
    step.identity = identity;
    step.event = event;
    return step;
}

Step answer(std::size_t used, KeyEventKind kind, int flags = 0) {
    Step step{used, ""};
    step.kind = kind;
    step.flags = flags;
    return step;
}

// ECMA-48: parameter bytes, then intermediate bytes, then one final byte. A sequence
// that breaks this, or runs past LONGEST_SEQUENCE, is dropped whole.
bool parameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3f; }
bool intermediateByte(unsigned char c) { return c >= 0x20 && c <= 0x2f; }
bool finalByte(unsigned char c) { return c >= 0x40 && c <= 0x7e; }

// Where a sequence breaks off without its final byte: an Esc begins a new sequence
// and is decoded anew; any other byte is dropped with the broken sequence.
Step brokenOff(std::string_view in, std::size_t at) { return {in[at] == ESC ? at : at + 1, ""}; }

Step csi(std::string_view in, bool final) {
    // in starts with ESC '['
    if (in.size() < 3) return final ? Step{1, std::string(1, ESC)} : Step{};
    if (in[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
        if (in.size() < 4) return final ? Step{3, ""} : Step{};
        char c = in[3];
        return pressed(4, c >= 'A' && c <= 'E' ? extendedKey(SCAN_F1 + (c - 'A')) : std::string(), LINUX_KEYS + c);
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
    std::size_t used = at + 1;
    char last = in[at];
    if (malformed) return {used, ""};
    if (!params.empty() && params[0] == '?') {  // the terminal's answers
        if (last == 'u') return answer(used, KeyEventKind::KeyboardFlags, Fields(params.substr(1)).number(0));
        if (last == 'c') return answer(used, KeyEventKind::DeviceAttributes);
        return {used, ""};
    }
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return {used, ""};  // private: mouse reports
    if (params.empty() && last == 'O') return answer(used, KeyEventKind::FocusLost);
    Fields fields(params);
    int event = fields.number(1, 1, 1);
    if (last == 'u') {
        int code = fields.number(0);
        return pressed(used, kittyKey(code, fields.number(1, 0, 1) - 1, fields.text(2)), code, event);
    }
    if (last == '~') return pressed(used, tildeKey(fields.number(0)), TILDE_KEYS + fields.number(0), event);
    return pressed(used, finalKey(last), LETTER_KEYS + last, event);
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
    if (!finalByte((unsigned char)in[at]))
        return at == 2 ? Step{2, extendedKey(letterScanCode('O'))} : brokenOff(in, at);
    if (in[at] == 'M') return pressed(at + 1, "\r", LETTER_KEYS + 'M');  // keypad Enter
    return pressed(at + 1, finalKey(in[at]), LETTER_KEYS + in[at]);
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
    std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                        : 0;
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

void KeyDecoder::decode(bool final, std::vector<KeyEvent>& events) {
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
        // The protocol fixes the sequences of its events: terminfo's own are for the legacy keys.
        static const std::vector<Sequence> none;
        Step step = c == ESC    ? escape(rest, final, releases ? none : extra)
                    : c >= 0x80 ? utf8Char(rest, final)
                                : plain(c);
        if (step.used == 0) break;
        discarding = step.overlong;
        at += step.used;
        if (step.kind != KeyEventKind::Press) {
            if (step.kind != KeyEventKind::Typed || !step.key.empty())
                events.push_back({step.kind, step.key, step.flags});
            continue;
        }
        if (step.key.empty()) continue;
        if (!releases) {  // the terminal's own presses and repeats, as the legacy keys are
            if (step.event != 3) events.push_back({KeyEventKind::Typed, step.key});
            continue;
        }
        auto key = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.identity == step.identity; });
        if (step.event == 3) {
            if (key == held.end()) continue;  // pressed before releases were reported
            events.push_back({KeyEventKind::Release, key->keyText});
            held.erase(key);
        } else if (key == held.end() && held.size() < MOST_HELD) {  // a press, or the repeat of one unseen
            held.push_back({step.identity, step.key});
            events.push_back({KeyEventKind::Press, step.key});
        }
    }
    pending.erase(0, at);
}

void KeyDecoder::feed(std::string_view bytes, double now, std::vector<KeyEvent>& events) {
    flush(now, events);
    if (discarding && now >= lastByteAt + ESC_TIMEOUT) discarding = false;  // a pause ends a sequence
    lastByteAt = now;
    if (pending.empty()) pendingSince = now;
    pending.append(bytes);
    std::size_t before = pending.size();
    decode(false, events);
    if (pending.size() != before && !pending.empty()) pendingSince = now;  // a new sequence began
}

void KeyDecoder::flush(double now, std::vector<KeyEvent>& events) {
    if (!pending.empty() && now >= deadline()) decode(true, events);
}

namespace {

void keepKeys(const std::vector<KeyEvent>& events, std::vector<std::string>& keys) {
    for (const KeyEvent& event : events)
        if (event.kind == KeyEventKind::Typed || event.kind == KeyEventKind::Press) keys.push_back(event.key);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, double now, std::vector<std::string>& keys) {
    std::vector<KeyEvent> events;
    feed(bytes, now, events);
    keepKeys(events, keys);
}

void KeyDecoder::flush(double now, std::vector<std::string>& keys) {
    std::vector<KeyEvent> events;
    flush(now, events);
    keepKeys(events, keys);
}

}  // namespace zandrovia
