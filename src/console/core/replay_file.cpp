// SPDX-License-Identifier: GPL-2.0-or-later
// The text of a recording: its header and event lines, written and read back with
// every check that can be made before anything is played.
//
//   zandrovia-replay 1
//   program 1.1
//   seed clock                          (or: seed 7, given by --seed)
//   clock 43200.000                     time of day when the run began
//   stage KORVAX.MAP 1f0c6a2b9d3e4f50   (or: stage none)
//   keys together                       held keys (--keys, --repeat)
//   repeat 500,10.9
//   computer 0,3,0,1                    the level of each player's computer, 0 none (--computer)
//   level 2                             of a player made a computer later (--level)
//   events
//   1 0.000412 clock 786432             step, now(), what came in
//   412 0.881203 set language 0 orb 1 full-e 1
//   977 2.104577 key 1
//   20411 44.305118 stage KORVAX.MAP 3c9e... BASE64   another stage file read (format 2)
//   30518 61.532090 end exit 0 8d1f00c2a7b34e65   (or: end stop 130 0 HASH, stopped in a step)
#include "console/core/replay.h"

#include "console/core/messages.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace zandrovia {

namespace {

// Used as an inclusive maximum: readEvent takes a clock event of 1573041 and refuses 1573042.
constexpr int64_t LAST_TICK = 1573041;  // the last tick of a day: 86400 s x 18.2065 = 1573041.6

// A whole number of digits only, at most max.
bool wholeNumber(const std::string& text, uint64_t max, uint64_t& value) {
    // Nineteen digits at most keeps the sum below from overflowing: 9999999999999999999 still fits
    // in 64 bits, while a twentieth digit might not. Leading zeros pass, so 007 reads as 7. A
    // false result may leave a partial or too large number in value.
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return value <= max;
}

// Seconds as digits, a point and digits.
bool seconds(const std::string& text, double& value) {
    std::size_t point = text.find('.');
    if (point == std::string::npos || point == 0 || point + 1 == text.size() || text.size() > 20) return false;
    // A second point is caught here too, since only the first one is skipped. Signs, exponents and
    // words such as nan never reach strtod: 0.5 passes, while .5, 5. and -1.0 do not.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != point && (text[i] < '0' || text[i] > '9')) return false;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

// Takes exactly what fingerprintText writes: 16 digits, zeros in front included, letters in lower
// case only. A false result can leave value half filled.
bool hexFingerprint(const std::string& text, uint64_t& value) {
    if (text.size() != 16) return false;
    value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = value << 4 | uint64_t(digit);
    }
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        // Blanks in a row give no empty words, so a line of blanks alone gives an empty list, and
        // callers must check the size before they index.
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// A line of the file as a message may quote it.
std::string quoted(const std::string& line) {
    std::string out = "'";
    out += echo(line);
    out += '\'';
    return out;
}

// The computer line takes 0 to 4, with 0 for no computer; the level line stops one lower and
// starts at 1.
constexpr uint64_t LAST_LEVEL = 4;  // 1 easy, 2 normal, 3 hard, 4 random keys

// The order of events within one step: the settings a poll finds, then its key; a
// clock reading alone; the end last.
int rankInStep(ReplayKind kind) {
    // follows() wants a strictly higher rank for each further event of the same step. Key and
    // Clock share a rank so that one step cannot hold both, and equal ranks also refuse two events
    // of one kind.
    switch (kind) {
        case ReplayKind::Settings: return 0;
        case ReplayKind::Key: return 1;
        case ReplayKind::Clock: return 1;
        case ReplayKind::Stage: return 2;
        case ReplayKind::End: return 3;
    }
    return 0;
}

const char* kindName(ReplayKind kind) {
    switch (kind) {
        case ReplayKind::Key: return "key";
        case ReplayKind::Clock: return "clock";
        case ReplayKind::Settings: return "set";
        case ReplayKind::Stage: return "stage";
        case ReplayKind::End: return "end";
    }
    return "";
}

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every three bytes become four digits of six bits each, and a short last group is filled up with
// '='.
std::string base64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= uint8_t(bytes[i + 2]);
        // With n bytes left, the first n + 1 digits carry data and the rest are padding. A single
        // 'M' (77) gives the digits 19 and 16, so the text is TQ==.
        for (std::size_t k = 0; k < 4; ++k) out += k <= bytes.size() - i ? BASE64[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Only the padded form base64() writes, so that a recording written again is the same.
bool fromBase64(const std::string& text, std::string& bytes) {
    if (text.empty() || text.size() % 4 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // strchr also finds the zero that ends the table, so a zero byte in the text would
            // pass as digit 64 without the test of c.
            const char* at = c ? std::strchr(BASE64, c) : nullptr;
            // Padding may stand only in the third and fourth place of the last group, and the next
            // line refuses a digit that follows it, as in TQ=A.
            if (c == '=' && i + 4 == text.size() && k >= 2) ++pad;
            else if (!at || pad) return false;
            group = group << 6 | uint32_t(at ? at - BASE64 : 0);
        }
        bytes += char(group >> 16);
        if (pad < 2) bytes += char(group >> 8 & 255);
        if (pad < 1) bytes += char(group & 255);
    }
    // Encoding again catches stray bits under the padding: TR== decodes to the same byte as TQ==,
    // but only TQ== is what base64() writes, so TR== is refused.
    return base64(bytes) == text;
}

// The header's lines, every one once and in this order: how each is written and read
// back. The settings of play among them are also what their options are checked by.
struct HeaderLine {
    const char* name;
    // Gives the value alone; recordingHeader puts the name, a blank and the line end around it.
    std::string (*write)(const Recording&);
    // values: the words after the name; line: the whole line, for the program's version
    bool (*read)(const std::vector<std::string>& values, const std::string& line, Recording&);
};

// Seventeen significant digits bring any finite double back unchanged, and %g drops trailing
// zeros: 500 stays 500, while 0.1 becomes 0.10000000000000001.
std::string numberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// L1,L2,L3,L4
bool readComputers(const std::string& value, Recording& out) {
    std::vector<std::string> levels;
    // The loop runs while from equals the size as well, so a comma at the end yields an empty last
    // field: 1,2,3, has four fields, and the empty one is then refused as a number.
    for (std::size_t from = 0; from <= value.size();) {
        std::size_t comma = std::min(value.find(',', from), value.size());
        levels.push_back(value.substr(from, comma - from));
        from = comma + 1;
    }
    if (levels.size() != 4) return false;
    for (int p = 1; p <= 4; ++p) {
        uint64_t level = 0;
        // Levels are stored as they are read, so after a false result the players before the bad
        // field already hold new values. For 0,3,0,1 player 2 gets level 3 and player 4 level 1;
        // index 0 of the array stays unused.
        if (!wholeNumber(levels[p - 1], LAST_LEVEL, level)) return false;
        out.computer[p] = int(level);
    }
    return true;
}

// DELAY_MS,RATE
bool readRepeat(const std::string& value, Recording& out) {
    std::size_t comma = value.find(',');
    if (comma == std::string::npos) return false;
    char* rest = nullptr;
    // strtod reports a number out of range only through errno, which it never clears, so it is
    // reset once here and tested after both numbers.
    errno = 0;
    const double delay = std::strtod(value.c_str(), &rest) / 1000;
    // The first number must end exactly at the comma. An empty one would pass that comparison,
    // because strtod then stops where it began, hence the separate test for a comma in front.
    if (comma == 0 || rest != value.c_str() + comma) return false;
    const double rate = std::strtod(value.c_str() + comma + 1, &rest);
    // The range is written as a negated "inside" test so that a nan, for which every comparison is
    // false, is refused too. An empty rate reads as 0 and falls below 0.5. Nothing is stored until
    // both numbers are good: 500,10.9 gives 0.5 s and 10.9 a second.
    if (*rest != '\0' || errno != 0 || !(delay >= 0 && delay <= 10 && rate >= 0.5 && rate <= 100)) return false;
    out.repeatDelay = delay;
    out.repeatRate = rate;
    return true;
}

bool readSeed(const std::string& value, Recording& out) {
    // Nothing is written for "clock": this relies on haveSeed being false already, as it is in the
    // fresh Recording that readRecording starts with.
    if (value == "clock") return true;
    char* rest = nullptr;
    out.seed = std::strtod(value.c_str(), &rest);
    out.haveSeed = true;
    // The number must take up the whole text and may not be empty, so 7x is refused.
    return *rest == '\0' && rest != value.c_str();
}

using Words = std::vector<std::string>;

// clang-format off
const HeaderLine HEADER[] = {
    {"program", [](const Recording& r) { return r.program; },
     [](const Words& w, const std::string& line, Recording& out) {
         // Eight is the length of "program " with its blank; the rest is kept as it stands, blanks
         // included. The min keeps substr from throwing on a bare "program" line, which is then
         // refused for having no words.
         out.program = line.substr(std::min<std::size_t>(8, line.size()));
         return !w.empty();
     }},
    {"seed", [](const Recording& r) { return r.haveSeed ? numberText(r.seed) : std::string("clock"); },
     [](const Words& w, const std::string&, Recording& out) { return w.size() == 1 && readSeed(w[0], out); }},
    {"clock",
     [](const Recording& r) {
         // Cut to the millisecond, not rounded: a moment just before midnight stays in its day.
         char clock[40];
         std::snprintf(clock, sizeof clock, "%.3f", std::floor(r.clockStart * 1000) / 1000);
         return std::string(clock);
     },
     [](const Words& w, const std::string&, Recording& out) {
         // The bound is exclusive, which is why the writer cuts: 86399.9996 is written as
         // 86399.999, whereas rounding would give 86400.000 and be refused here.
         return w.size() == 1 && seconds(w[0], out.clockStart) && out.clockStart < 86400;
     }},
    {"stage",
     [](const Recording& r) {
         return r.stageName.empty() ? std::string("none") : r.stageName + " " + fingerprintText(r.stageFingerprint);
     },
     [](const Words& w, const std::string&, Recording& out) {
         // The name stays empty, which the writer turns back into "none". Otherwise exactly two
         // words are wanted, so a stage name with a blank in it could not be read back.
         if (w.size() == 1 && w[0] == "none") return true;
         if (!(w.size() == 2 && hexFingerprint(w[1], out.stageFingerprint))) return false;
         out.stageName = w[0];
         return true;
     }},
    {"keys", [](const Recording& r) { return std::string(r.classicKeys ? "classic" : "together"); },
     [](const Words& w, const std::string&, Recording& out) {
         out.classicKeys = w.size() == 1 && w[0] == "classic";
         return w.size() == 1 && (w[0] == "together" || w[0] == "classic");
     }},
    {"repeat", [](const Recording& r) { return numberText(r.repeatDelay * 1000) + "," + numberText(r.repeatRate); },
     [](const Words& w, const std::string&, Recording& out) { return w.size() == 1 && readRepeat(w[0], out); }},
    {"computer",
     [](const Recording& r) {
         std::string out;
         for (int p = 1; p <= 4; ++p) out += std::to_string(r.computer[p]) + (p < 4 ? "," : "");
         return out;
     },
     [](const Words& w, const std::string&, Recording& out) { return w.size() == 1 && readComputers(w[0], out); }},
    {"level", [](const Recording& r) { return std::to_string(r.level); },
     [](const Words& w, const std::string&, Recording& out) {
         uint64_t level = 0;
         // Accepts 1 to 3: a player made a computer later must get a real level, so 0 is refused,
         // and so is 4.
         if (!(w.size() == 1 && wholeNumber(w[0], LAST_LEVEL - 1, level) && level >= 1)) return false;
         out.level = int(level);
         return true;
     }},
};
// clang-format on
constexpr int FIELDS = int(std::size(HEADER));

const HeaderLine* headerLine(const std::string& name) {
    for (const HeaderLine& field : HEADER)
        if (name == field.name) return &field;
    return nullptr;
}

}  // namespace

// Names from keyTextName go first, then a visible character stands for itself, and other single
// bytes are given by number. The blank must not stand for itself, since words() splits at it. Two
// bytes with a zero in front, such as 0 and 16, become scan:16. Other lengths give an empty name.
std::string recordedKeyName(const std::string& keyText) {
    std::string name = keyTextName(keyText);
    if (!name.empty()) return name;
    if (keyText.size() == 1) {
        unsigned char c = (unsigned char)keyText[0];
        if (c > 32 && c < 127) return keyText;
        return "code:" + std::to_string(c);
    }
    if (keyText.size() == 2 && keyText[0] == '\0') return "scan:" + std::to_string((unsigned char)keyText[1]);
    return std::string();
}

// The way back from recordedKeyName, tried in the same order. Zero and numbers above 255 are
// refused, so code:0 and scan:256 mean no key, and readEvent reports the empty result as an error.
std::string keyFromRecordedName(const std::string& name) {
    std::string named = namedKeyText(name);
    if (!named.empty()) return named;
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) return name;
    uint64_t value = 0;
    if (name.rfind("code:", 0) == 0 && wholeNumber(name.substr(5), 255, value) && value > 0)
        return std::string(1, char(value));
    if (name.rfind("scan:", 0) == 0 && wholeNumber(name.substr(5), 255, value) && value > 0)
        return extendedKey(int(value));
    return std::string();
}

std::string fingerprintText(uint64_t fingerprint) {
    char text[20];
    // Padded to the fixed width hexFingerprint insists on: 255 becomes 00000000000000ff.
    std::snprintf(text, sizeof text, "%016" PRIx64, fingerprint);
    return text;
}

std::string recordingHeader(const Recording& recording) {
    std::string out = std::string(REPLAY_MAGIC) + " " + std::to_string(recording.format) + "\n";
    // The table alone decides which lines exist, so a new row is written here and demanded by
    // readHeader at once, and recordings without that line are then refused.
    for (const HeaderLine& field : HEADER) out += std::string(field.name) + " " + field.write(recording) + "\n";
    return out + "events\n";
}

bool readSetting(const std::string& name, const std::string& value, Recording& into) {
    const HeaderLine* field = headerLine(name);
    // The value is passed on as one single word, blanks and all. A false result can leave the
    // setting partly changed, because some rows store before they have checked everything.
    return field && field->read({value}, value, into);
}

std::string settingText(const std::string& name, const Recording& from) {
    const HeaderLine* field = headerLine(name);
    return field ? field->write(from) : std::string();
}

std::string eventLine(const ReplayEvent& event) {
    char head[64];
    // Six decimals round the time, possibly down, and that is the slack stepFitsTime allows for.
    // The point is always there, as seconds() requires.
    std::snprintf(head, sizeof head, "%" PRIu64 " %.6f ", event.step, event.time);
    // Appended piece by piece: GCC 12 takes some concatenations here for overlapping copies.
    std::string out = head;
    switch (event.kind) {
        case ReplayKind::Key:
            out += "key ";
            out += recordedKeyName(event.key);
            break;
        case ReplayKind::Clock:
            out += "clock ";
            out += std::to_string(event.ticks);
            break;
        case ReplayKind::Settings:
            out += "set ";
            out += event.settings;
            break;
        case ReplayKind::Stage:
            out += "stage ";
            out += event.stageName;
            out += ' ';
            out += fingerprintText(event.fingerprint);
            out += ' ';
            // A lone "-" cannot be mistaken for bytes, since encoded text has a length divisible
            // by four.
            out += event.stageKept ? base64(event.stageBytes) : std::string("-");
            break;
        case ReplayKind::End:
            out += event.byProgram ? "end exit " : "end stop ";
            out += std::to_string(event.status);
            // Only a stopped run carries the count of calls, so the two forms differ in length and
            // readEnd must know which one it has before it looks for the fingerprint.
            if (!event.byProgram) {
                out += ' ';
                out += std::to_string(event.calls);
            }
            if (event.haveFingerprint) {
                out += ' ';
                out += fingerprintText(event.fingerprint);
            }
            break;
    }
    out += '\n';
    return out;
}

namespace {

// One pass over the text, a section at a time: the format line, the header, the events.
struct RecordingReader {
    // These refer to the caller's own objects, so a reader must not outlive the readRecording call
    // that makes it.
    const std::string& text;
    const std::string& file;
    Recording& out;
    std::string& error;
    std::size_t at = 0;
    int number = 0;             // the line in hand, from 1
    std::string line;
    bool cut = false;           // the line in hand has no line end
    // Indexed like HEADER: marks the lines already met, to find both second and absent ones.
    bool seen[FIELDS] = {};
    bool ended = false;
    // The last clock reading accepted. Readings start at 0, so -1 equals none of them and the
    // first one always passes.
    int64_t lastTicks = -1;

    RecordingReader(const std::string& text, const std::string& file, Recording& out, std::string& error)
        : text(text), file(file), out(out), error(error) {}

    // Always returns false, so that callers can report and leave in one statement. The message
    // names the line in number, which must therefore be right before the call.
    bool fail(const std::string& why) {
        error = echo(file) + ":" + std::to_string(number) + ": " + why;
        return false;
    }

    // A line end at the very end of the text does not start another, empty line. When nothing is
    // left, line and number keep their last values.
    bool nextLine() {
        if (at >= text.size()) return false;
        ++number;
        std::size_t end = text.find('\n', at);
        cut = end == std::string::npos;
        line = text.substr(at, cut ? std::string::npos : end - at);
        at = cut ? text.size() : end + 1;
        return true;
    }

    bool lastLine() const { return at >= text.size(); }

    // "" when the line in hand is whole text; it loses a Windows line end.
    std::string notText() {
        // Tested first because a cut line can still look right: "clock 786" may be the front of
        // "clock 786432".
        if (cut) return "the line is cut short: the recording ends inside it";
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Read as unsigned so that bytes of 128 and above pass instead of counting as negative.
        // Tabs and a carriage return inside the line are refused.
        for (unsigned char c : line)
            if (c < 32 || c == 127) return "not a line of a recording: " + quoted(line);
        return std::string();
    }

    bool read() {
        if (text.empty()) {
            number = 1;
            return fail("empty: not a zandrovia recording");
        }
        // The order matters: readEvent needs the format found first, and the events start only
        // where readHeader stops.
        if (!(readFormat() && readHeader() && readEvents())) return false;
        // Version 2 is written together with the first stage event, never without one.
        bool staged = std::any_of(out.events.begin(), out.events.end(),
                                  [](const ReplayEvent& event) { return event.kind == ReplayKind::Stage; });
        if (out.format == REPLAY_FORMAT_STAGES && !staged) {
            // Points the message at the format line, the one that is wrong, and not at the last
            // line read.
            number = 1;
            return fail("format version 2 without a stage event: no zandrovia writes that");
        }
        return true;
    }

    bool readFormat() {
        nextLine();
        // Comes before the check for whole text, so that some other kind of file is called what it
        // is, not a recording cut short.
        if (line.rfind(std::string(REPLAY_MAGIC) + " ", 0) != 0)
            return fail("not a zandrovia recording: " + quoted(line));
        if (std::string why = notText(); !why.empty()) return fail(why);
        std::vector<std::string> w = words(line);
        if (w.size() != 2 || w[0] != REPLAY_MAGIC) return fail("not a zandrovia recording: " + quoted(line));
        if (w[1] != std::to_string(REPLAY_FORMAT) && w[1] != std::to_string(REPLAY_FORMAT_STAGES))
            return fail("format version " + w[1].substr(0, 12) + "; this zandrovia plays versions " +
                        std::to_string(REPLAY_FORMAT) + " and " + std::to_string(REPLAY_FORMAT_STAGES));
        out.format = w[1] == std::to_string(REPLAY_FORMAT) ? REPLAY_FORMAT : REPLAY_FORMAT_STAGES;
        return true;
    }

    bool readHeader() {
        while (nextLine()) {
            if (std::string why = notText(); !why.empty()) return fail(why);
            if (line == "events") {
                // The lines are found by name in whatever order they come, so completeness can be
                // judged only once "events" closes the header.
                for (int f = 0; f < FIELDS; ++f)
                    if (!seen[f]) return fail(std::string("the header has no '") + HEADER[f].name + "' line");
                return true;
            }
            if (!readHeaderLine(words(line))) return false;
        }
        // Names the line after the last one, where the header should have gone on: with five lines
        // read, the message says 6.
        ++number;
        return fail("the recording ends in its header");
    }

    bool readHeaderLine(const std::vector<std::string>& w) {
        int field = -1;
        for (int f = 0; f < FIELDS; ++f)
            if (!w.empty() && w[0] == HEADER[f].name) field = f;
        // An empty line ends up here too, since it has no first word to look up.
        if (field < 0) return fail("not a line of the header: " + quoted(line));
        if (seen[field]) return fail("a second '" + w[0] + "' line");
        seen[field] = true;
        if (!HEADER[field].read(std::vector<std::string>(w.begin() + 1, w.end()), line, out))
            return fail("a bad '" + w[0] + "' line: " + quoted(line));
        return true;
    }

    // The last line may be what a crash or a full disk cut off: it is left out, with a
    // note, and the lines before it play. Anywhere else a bad line refuses the file.
    bool readEvents() {
        while (nextLine()) {
            // Stands before the tolerance for a bad last line, so anything after an end event
            // refuses the recording, even a fragment.
            if (ended) return fail("an event after the end of the run");
            ReplayEvent event{};
            std::string why = notText();
            if (why.empty()) why = readEvent(event);
            // Only a line that cannot be read is forgiven in last place. One that reads well but
            // breaks the rules of follows() refuses the whole recording wherever it stands.
            if (!why.empty() && lastLine()) {
                out.leftOutLine = number;
                out.leftOutNote =
                    echo(file) + ":" + std::to_string(number) + ": " + why + "; the replay plays the lines before it";
                return true;
            }
            if (!why.empty()) return fail(why);
            if (!follows(event)) return false;
            ended = event.kind == ReplayKind::End;
            out.events.push_back(event);
        }
        return true;
    }

    // STEP TIME KIND ...: "" when the line is one, otherwise what is wrong with it.
    std::string readEvent(ReplayEvent& event) {
        std::vector<std::string> w = words(line);
        event.line = number;
        // The maximum here only keeps the number sane; the real limit on steps is checked in
        // follows(), with a message of its own.
        if (w.size() < 3 || !wholeNumber(w[0], UINT64_MAX / 2, event.step) || event.step == 0 ||
            !seconds(w[1], event.time) || event.time > REPLAY_LAST_TIME)
            return "not an event: " + quoted(line);
        const std::string& kind = w[2];
        bool good = false;
        if (kind == "key") {
            event.kind = ReplayKind::Key;
            good = w.size() == 4;
            if (good) event.key = keyFromRecordedName(w[3]);
            if (good && event.key.empty()) return "no key is called " + quoted(w[3]);
        } else if (kind == "clock") {
            event.kind = ReplayKind::Clock;
            uint64_t ticks = 0;
            good = w.size() == 4 && wholeNumber(w[3], uint64_t(LAST_TICK), ticks);
            event.ticks = int64_t(ticks);
        } else if (kind == "set") {
            event.kind = ReplayKind::Settings;
            // Cut from the line itself and not from the words, to keep the blanks as written. Step
            // and time hold no letters, so the first " set " is the event's own: "412 0.881203 set
            // language 0" gives "language 0".
            std::size_t start = line.find(" set ");
            good = w.size() >= 4 && start != std::string::npos;
            if (good) event.settings = line.substr(start + 5);
        } else if (kind == "stage") {
            event.kind = ReplayKind::Stage;
            if (out.format < REPLAY_FORMAT_STAGES) return "a stage event in a recording of format version 1";
            good = readStage(w, event);
        } else if (kind == "end") {
            event.kind = ReplayKind::End;
            good = readEnd(w, event);
        } else {
            return "not an event: " + quoted(line);
        }
        return good ? std::string() : "a bad '" + kind + "' event: " + quoted(line);
    }

    // stage NAME HASH BASE64 / stage NAME HASH - (the bytes were not kept): the bytes must
    // be those the hash names.
    static bool readStage(const std::vector<std::string>& w, ReplayEvent& event) {
        if (w.size() != 6 || !hexFingerprint(w[4], event.fingerprint)) return false;
        event.stageName = w[3];
        event.stageKept = w[5] != "-";
        if (!event.stageKept) return true;
        // The length is checked before any decoding, which bounds the work at 1398104 characters,
        // and the fingerprint is taken only from bytes that decoded well.
        return w[5].size() <= (REPLAY_STAGE_BYTES + 2) / 3 * 4 && fromBase64(w[5], event.stageBytes) &&
               fingerprintBytes(FINGERPRINT_START, event.stageBytes.data(), event.stageBytes.size()) ==
                   event.fingerprint;
    }

    // end exit STATUS [HASH] / end stop STATUS CALLS [HASH]
    static bool readEnd(const std::vector<std::string>& w, ReplayEvent& event) {
        event.byProgram = w.size() > 3 && w[3] == "exit";
        // The number of words without the fingerprint, which is also its index when present:
        // "30518 61.532090 end exit 0" has five words, so the fingerprint is w[5].
        std::size_t fields = event.byProgram ? 5 : 6;
        uint64_t status = 0;
        // The sizes are tested first, and this protects the indexing after them: a bare "end" has
        // three words and stops here before w[3] is read.
        bool good = (w.size() == fields || w.size() == fields + 1) && (event.byProgram || w[3] == "stop") &&
                    wholeNumber(w[4], 255, status) &&
                    (event.byProgram || wholeNumber(w[5], UINT64_MAX / 2, event.calls)) &&
                    (w.size() == fields || hexFingerprint(w[fields], event.fingerprint));
        event.status = int(status);
        event.haveFingerprint = w.size() == fields + 1;
        return good;
    }

    // What can follow what, and how many steps a run can make by its time.
    bool follows(const ReplayEvent& event) {
        const std::string step = std::to_string(event.step);
        if (!out.events.empty()) {
            const ReplayEvent& last = out.events.back();
            if (event.step < last.step) return fail("step " + step + " comes after step " + std::to_string(last.step));
            if (event.time < last.time)
                return fail("the time goes back to " + words(line)[1] + " after line " + std::to_string(last.line));
            // A step with "set" then "key" passes, as rank 0 is followed by 1; "key" then "set" or
            // a second "key" does not. "set" then "clock" also rises from 0 to 1, so it needs its
            // own test: settings belong to a poll, and a clock reading is a different step.
            if (event.step == last.step && (rankInStep(event.kind) <= rankInStep(last.kind) ||
                                            (event.kind == ReplayKind::Clock && last.kind == ReplayKind::Settings)))
                return fail("step " + step + " cannot have a " + kindName(event.kind) + " event after its " +
                            kindName(last.kind) + " event");
        }
        if (event.step > REPLAY_LAST_STEP)
            return fail("step " + step + " is past the last step a recording can have, " +
                        std::to_string(REPLAY_LAST_STEP));
        // At 1.000000 s the bound is a little over 120000, so step 120000 passes and 120001 is
        // refused.
        if (!stepFitsTime(event.step, event.time))
            return fail("step " + step + " at " + words(line)[1] + " s: more steps than a run makes in that time (" +
                        std::to_string(int(REPLAY_STEPS_PER_SECOND)) + " a second and " +
                        std::to_string(REPLAY_STEP_ALLOWANCE) + ")");
        if (event.kind == ReplayKind::Clock) {
            // Only a repeated reading is refused. A smaller one is allowed, because the count
            // starts again with a new day.
            if (event.ticks == lastTicks) return fail("the clock reading does not change: " + quoted(line));
            lastTicks = event.ticks;
        }
        return true;
    }
};

}  // namespace

bool readRecording(const std::string& text, const std::string& file, Recording& out, std::string& error) {
    // Starting from defaults is needed, not just tidy: lines such as "seed clock" and "stage none"
    // write nothing, so values of an earlier recording would otherwise remain. After a false
    // result, out holds whatever was read up to the error.
    out = Recording{};
    return RecordingReader(text, file, out, error).read();
}

}  // namespace zandrovia
