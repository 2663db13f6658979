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
//   30518 61.532090 end exit 0 8d1f00c2a7b34e65   (or: end stop 130 0 HASH, stopped in a step)
#include "console/core/replay.h"

#include "console/core/messages.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace zandrovia {

namespace {

constexpr int64_t LAST_TICK = 1573041;  // the last tick of a day: 86400 s x 18.2065 = 1573041.6

// A whole number of digits only, at most max.
bool wholeNumber(const std::string& text, uint64_t max, uint64_t& value) {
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
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != point && (text[i] < '0' || text[i] > '9')) return false;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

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

// Every header line once, in this order.
enum HeaderField {
    FIELD_PROGRAM, FIELD_SEED, FIELD_CLOCK, FIELD_STAGE, FIELD_KEYS, FIELD_REPEAT, FIELD_COMPUTER, FIELD_LEVEL, FIELDS
};
const char* const FIELD_NAMES[FIELDS] = {"program", "seed", "clock", "stage", "keys", "repeat", "computer", "level"};
constexpr uint64_t LAST_LEVEL = 4;  // 1 easy, 2 normal, 3 hard, 4 random keys

// The order of events within one step: the settings a poll finds, then its key; a
// clock reading alone; the end last.
int rankInStep(ReplayKind kind) {
    switch (kind) {
        case ReplayKind::Settings: return 0;
        case ReplayKind::Key: return 1;
        case ReplayKind::Clock: return 1;
        case ReplayKind::End: return 2;
    }
    return 0;
}

const char* kindName(ReplayKind kind) {
    switch (kind) {
        case ReplayKind::Key: return "key";
        case ReplayKind::Clock: return "clock";
        case ReplayKind::Settings: return "set";
        case ReplayKind::End: return "end";
    }
    return "";
}

}  // namespace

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
    std::snprintf(text, sizeof text, "%016" PRIx64, fingerprint);
    return text;
}

std::string recordingHeader(const Recording& recording) {
    char seed[40], clock[40];
    std::snprintf(seed, sizeof seed, "%.17g", recording.seed);
    std::snprintf(clock, sizeof clock, "%.3f", recording.clockStart);
    std::string out = std::string(REPLAY_MAGIC) + " " + std::to_string(REPLAY_FORMAT) + "\n";
    out += "program " + recording.program + "\n";
    out += std::string("seed ") + (recording.haveSeed ? seed : "clock") + "\n";
    out += std::string("clock ") + clock + "\n";
    out += "stage " + (recording.stageName.empty() ? std::string("none")
                                                   : recording.stageName + " " + fingerprintText(recording.stageFingerprint)) + "\n";
    char repeat[64];
    std::snprintf(repeat, sizeof repeat, "%.17g,%.17g", recording.repeatDelay * 1000, recording.repeatRate);
    out += std::string("keys ") + (recording.classicKeys ? "classic" : "together") + "\n";
    out += std::string("repeat ") + repeat + "\n";
    out += "computer ";
    for (int p = 1; p <= 4; ++p) out += std::to_string(recording.computer[p]) + (p < 4 ? "," : "\n");
    out += "level " + std::to_string(recording.level) + "\n";
    out += "events\n";
    return out;
}

std::string eventLine(const ReplayEvent& event) {
    char head[64];
    std::snprintf(head, sizeof head, "%" PRIu64 " %.6f ", event.step, event.time);
    // Appended piece by piece: GCC 12 takes some concatenations here for overlapping copies.
    std::string out = head;
    switch (event.kind) {
        case ReplayKind::Key: out += "key "; out += recordedKeyName(event.key); break;
        case ReplayKind::Clock: out += "clock "; out += std::to_string(event.ticks); break;
        case ReplayKind::Settings: out += "set "; out += event.settings; break;
        case ReplayKind::End:
            out += event.byProgram ? "end exit " : "end stop ";
            out += std::to_string(event.status);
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

bool readRecording(const std::string& text, const std::string& file, Recording& out, std::string& error) {
    out = Recording{};
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = echo(file) + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    bool seen[FIELDS] = {};
    bool inEvents = false, ended = false;
    int64_t lastTicks = -1;
    std::size_t at = 0;
    if (text.empty()) {
        number = 1;
        return fail("empty: not a zandrovia recording");
    }
    while (at < text.size()) {
        ++number;
        std::size_t end = text.find('\n', at);
        bool cut = end == std::string::npos;
        std::string line = text.substr(at, cut ? std::string::npos : end - at);
        at = cut ? text.size() : end + 1;
        if (number == 1 && line.rfind(std::string(REPLAY_MAGIC) + " ", 0) != 0)
            return fail("not a zandrovia recording: " + quoted(line));
        if (cut) return fail("the line is cut short: the recording ends inside it");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (unsigned char c : line)
            if (c < 32 || c == 127) return fail("not a line of a recording: " + quoted(line));
        std::vector<std::string> w = words(line);

        if (number == 1) {
            if (w.size() != 2 || w[0] != REPLAY_MAGIC) return fail("not a zandrovia recording: " + quoted(line));
            if (w[1] != std::to_string(REPLAY_FORMAT))
                return fail("format version " + w[1].substr(0, 12) + "; this zandrovia plays version " +
                            std::to_string(REPLAY_FORMAT));
            continue;
        }
        if (!inEvents) {
            if (line == "events") {
                for (int f = 0; f < FIELDS; ++f)
                    if (!seen[f]) return fail(std::string("the header has no '") + FIELD_NAMES[f] + "' line");
                inEvents = true;
                continue;
            }
            int field = -1;
            for (int f = 0; f < FIELDS; ++f)
                if (!w.empty() && w[0] == FIELD_NAMES[f]) field = f;
            if (field < 0) return fail("not a line of the header: " + quoted(line));
            if (seen[field]) return fail("a second '" + w[0] + "' line");
            seen[field] = true;
            bool good = true;
            if (field == FIELD_PROGRAM) {
                good = w.size() >= 2;
                if (good) out.program = line.substr(8);
            } else if (field == FIELD_SEED) {
                good = w.size() == 2;
                if (good && w[1] != "clock") {
                    char* rest = nullptr;
                    out.seed = std::strtod(w[1].c_str(), &rest);
                    out.haveSeed = true;
                    good = *rest == '\0' && rest != w[1].c_str();
                }
            } else if (field == FIELD_CLOCK) {
                good = w.size() == 2 && seconds(w[1], out.clockStart) && out.clockStart < 86400;
            } else if (field == FIELD_KEYS) {
                good = w.size() == 2 && (w[1] == "together" || w[1] == "classic");
                out.classicKeys = good && w[1] == "classic";
            } else if (field == FIELD_REPEAT) {
                std::size_t comma = w.size() == 2 ? w[1].find(',') : std::string::npos;
                char* rest = nullptr;
                good = comma != std::string::npos;
                if (good) out.repeatDelay = std::strtod(w[1].c_str(), &rest) / 1000;
                good = good && rest == w[1].c_str() + comma;
                if (good) out.repeatRate = std::strtod(w[1].c_str() + comma + 1, &rest);
                good = good && *rest == '\0' && out.repeatDelay >= 0 && out.repeatDelay <= 10 &&
                       out.repeatRate >= 0.5 && out.repeatRate <= 100;
            } else if (field == FIELD_COMPUTER) {
                std::vector<std::string> levels;
                for (std::size_t from = 0; w.size() == 2 && from <= w[1].size();) {
                    std::size_t comma = std::min(w[1].find(',', from), w[1].size());
                    levels.push_back(w[1].substr(from, comma - from));
                    from = comma + 1;
                }
                good = levels.size() == 4;
                for (int p = 1; good && p <= 4; ++p) {
                    uint64_t level = 0;
                    good = wholeNumber(levels[p - 1], LAST_LEVEL, level);
                    out.computer[p] = int(level);
                }
            } else if (field == FIELD_LEVEL) {
                uint64_t level = 0;
                good = w.size() == 2 && wholeNumber(w[1], LAST_LEVEL - 1, level) && level >= 1;
                out.level = int(level);
            } else if (field == FIELD_STAGE) {
                bool none = w.size() == 2 && w[1] == "none";
                good = none || (w.size() == 3 && hexFingerprint(w[2], out.stageFingerprint));
                if (good && !none) out.stageName = w[1];
            }
            if (!good) return fail("a bad '" + w[0] + "' line: " + quoted(line));
            continue;
        }

        // Events: STEP TIME KIND ...
        if (ended) return fail("an event after the end of the run");
        ReplayEvent event{};
        event.line = number;
        if (w.size() < 3 || !wholeNumber(w[0], UINT64_MAX / 2, event.step) || event.step == 0 ||
            !seconds(w[1], event.time))
            return fail("not an event: " + quoted(line));
        const std::string& kind = w[2];
        bool good = true;
        if (kind == "key") {
            event.kind = ReplayKind::Key;
            good = w.size() == 4;
            if (good) event.key = keyFromRecordedName(w[3]);
            if (good && event.key.empty()) return fail("no key is called " + quoted(w[3]));
        } else if (kind == "clock") {
            event.kind = ReplayKind::Clock;
            uint64_t ticks = 0;
            good = w.size() == 4 && wholeNumber(w[3], uint64_t(LAST_TICK), ticks);
            event.ticks = int64_t(ticks);
        } else if (kind == "set") {
            event.kind = ReplayKind::Settings;
            std::size_t start = line.find(" set ");
            good = w.size() >= 4 && start != std::string::npos;
            if (good) event.settings = line.substr(start + 5);
        } else if (kind == "end") {
            // end exit STATUS [HASH] / end stop STATUS CALLS [HASH]
            event.kind = ReplayKind::End;
            event.byProgram = w.size() > 3 && w[3] == "exit";
            std::size_t fields = event.byProgram ? 5 : 6;
            uint64_t status = 0;
            good = (w.size() == fields || w.size() == fields + 1) && (event.byProgram || w[3] == "stop") &&
                   wholeNumber(w[4], 255, status) && (event.byProgram || wholeNumber(w[5], UINT64_MAX / 2, event.calls)) &&
                   (w.size() == fields || hexFingerprint(w[fields], event.fingerprint));
            event.status = int(status);
            event.haveFingerprint = w.size() == fields + 1;
        } else {
            return fail("not an event: " + quoted(line));
        }
        if (!good) return fail("a bad '" + kind + "' event: " + quoted(line));

        // What can follow what.
        if (!out.events.empty()) {
            const ReplayEvent& last = out.events.back();
            if (event.step < last.step) return fail("step " + w[0] + " comes after step " + std::to_string(last.step));
            if (event.time < last.time) return fail("the time goes back to " + w[1] + " after line " + std::to_string(last.line));
            if (event.step == last.step &&
                (rankInStep(event.kind) <= rankInStep(last.kind) ||
                 (event.kind == ReplayKind::Clock && last.kind == ReplayKind::Settings)))
                return fail("step " + w[0] + " cannot have a " + kind + " event after its " + std::string(kindName(last.kind)) + " event");
        }
        if (event.kind == ReplayKind::Clock) {
            if (event.ticks == lastTicks) return fail("the clock reading does not change: " + quoted(line));
            lastTicks = event.ticks;
        }
        if (event.kind == ReplayKind::End) ended = true;
        out.events.push_back(event);
    }
    if (!inEvents) {
        ++number;
        return fail("the recording ends in its header");
    }
    return true;
}

}  // namespace zandrovia
