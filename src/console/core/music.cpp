// SPDX-License-Identifier: GPL-2.0-or-later
// The music macro language and its timing, shared by every backend.
//
// playMusic lets the notes already queued play out, then queues its own one after the
// other and comes back when the last of them is sounding with MUSIC_RETURN_EARLY or
// less to go. A string of settings alone (tempo, octave, length ...) changes the state
// and returns at once.
#include "console/core/core.h"
#include "console/core/replay.h"
#include "console/core/key_repeat.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zandrovia {

MusicState musicState;
std::vector<Note> recordedNotes;
std::vector<std::string>* musicLog = nullptr;

namespace {

double musicEnd = 0;  // backend time when the queued notes have all sounded

[[noreturn]] void musicError(std::string_view text, std::size_t at, const std::string& why) {
    errorStop(ERROR_ILLEGAL_CALL,
              "playMusic: " + why + " at position " + std::to_string(at + 1) + " of \"" + std::string(text) + "\"");
}

struct Reader {
    std::string_view text;
    std::size_t at = 0;

    void skipBlanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
    bool more() {
        skipBlanks();
        return at < text.size();
    }
    char peek() {
        skipBlanks();
        return at < text.size() ? char(std::toupper((unsigned char)text[at])) : '\0';
    }
    // A number, or -1 when none follows.
    int number() {
        skipBlanks();
        if (at >= text.size() || !std::isdigit((unsigned char)text[at])) return -1;
        long value = 0;
        while (at < text.size() && std::isdigit((unsigned char)text[at])) {
            value = value * 10 + (text[at++] - '0');
            if (value > 100000) value = 100000;
        }
        return int(value);
    }
    int required(const char* what, int low, int high) {
        std::size_t start = at;
        int value = number();
        if (value < low || value > high)
            musicError(text, start,
                       std::string(what) + " must be " + std::to_string(low) + ".." + std::to_string(high));
        return value;
    }
    double dots() {
        double factor = 1;
        while (peek() == '.') {
            ++at;
            factor *= 1.5;
        }
        return factor;
    }
};

double lengthSeconds(const MusicState& state, int length) { return 60.0 / state.tempo * 4.0 / length; }

}  // namespace

double noteFrequency(int octave, int semitone) { return 440.0 * std::pow(2.0, (octave - 2) + (semitone - 9) / 12.0); }

std::vector<MusicEvent> parseMusic(std::string_view text, MusicState& state) {
    static const int SEMITONES[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    std::vector<MusicEvent> events;
    Reader in{text};
    while (in.more()) {
        std::size_t start = in.at;
        char command = in.peek();
        ++in.at;
        if (command >= 'A' && command <= 'G') {
            int semitone = SEMITONES[command - 'A'];
            char accidental = in.peek();
            if (accidental == '#' || accidental == '+') {
                ++semitone;
                ++in.at;
            } else if (accidental == '-') {
                --semitone;
                ++in.at;
            }
            std::size_t lengthAt = in.at;
            int length = in.number();
            if (length == -1) length = state.length;
            else if (length < 1 || length > 64) musicError(text, lengthAt, "a note length must be 1..64");
            double duration = lengthSeconds(state, length) * in.dots();
            events.push_back({duration, noteFrequency(state.octave, semitone), duration * state.articulation});
        } else if (command == 'N') {
            int note = in.required("a note number", 0, 84);
            double duration = lengthSeconds(state, state.length) * in.dots();
            if (note == 0) events.push_back({duration, 0, 0});
            else
                events.push_back(
                    {duration, noteFrequency((note - 1) / 12, (note - 1) % 12), duration * state.articulation});
        } else if (command == 'P') {
            int length = in.required("a rest length", 1, 64);
            events.push_back({lengthSeconds(state, length) * in.dots(), 0, 0});
        } else if (command == 'L') {
            state.length = in.required("a default length", 1, 64);
        } else if (command == 'O') {
            state.octave = in.required("an octave", 0, 6);
        } else if (command == '>') {
            if (state.octave < 6) ++state.octave;
        } else if (command == '<') {
            if (state.octave > 0) --state.octave;
        } else if (command == 'T') {
            state.tempo = in.required("a tempo", 32, 255);
        } else if (command == 'M') {
            char mode = in.peek();
            ++in.at;
            if (mode == 'N') state.articulation = 7.0 / 8.0;
            else if (mode == 'L') state.articulation = 1.0;
            else if (mode == 'S') state.articulation = 3.0 / 4.0;
            else if (mode == 'F') state.background = false;
            else if (mode == 'B') state.background = true;
            else musicError(text, start, "M must be followed by N, L, S, F or B");
        } else {
            musicError(text, start, std::string("unknown command '") + char(text[start]) + "'");
        }
    }
    return events;
}

void resetMusic() {
    musicState = MusicState{};
    musicEnd = 0;
}

void playMusic(std::string_view text) {
    consoleCall();
    std::vector<MusicEvent> events = parseMusic(text, musicState);
    if (musicLog) musicLog->emplace_back(text);
    noteBusy();
    if (events.empty()) return;
    beginStep(StepKind::Music);
    refreshDisplay();
    double now = backend->now();
    // Rests alone sound nothing at their start: on a real clock the wait for what was
    // queued runs on into their own, one wake-up where there were two (a virtual clock
    // keeps both, as replays and fixtures have them).
    const bool silent = std::none_of(events.begin(), events.end(), [](const MusicEvent& e) { return e.frequency > 0; });
    const bool runOn = silent && !musicState.background && backend->pollStep <= 0;
    if (now < musicEnd && !runOn) waitUntil(musicEnd);
    double start = now < musicEnd ? musicEnd : now;  // back to back with what was queued
    double t = start;
    const double pace = replayMusicPace();
    for (const MusicEvent& event : events) {
        if (event.frequency > 0) {
            Note note{t, event.sounding / pace, event.frequency};
            if (!options.mute) backend->sound(note);
            if (!options.wav.empty()) recordedNotes.push_back(note);
        }
        t += event.duration / pace;
    }
    musicEnd = t;
    if (musicState.background) return;
    double lastStart = t - events.back().duration / pace;
    waitUntil(std::max(lastStart, musicEnd - MUSIC_RETURN_EARLY), musicEnd);
}

}  // namespace zandrovia
