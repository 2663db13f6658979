// SPDX-License-Identifier: GPL-2.0-or-later
// replay.h: recording a run and playing it back exactly.
//
// A run is fixed by what comes in through the console: every clock reading, every
// poll of the keyboard, the seed and the options of play. Each pollKey, clockSeconds
// and playMusic with notes is a step, counted from 1; a recording is a header and the
// steps at which something came in. Playing it back hands the program the same keys
// at the same steps and the same clock readings, so every screen and every music
// string comes out as it did. The format is described in docs/replays.md.
//
//   readRecording(text, "run.rec", recording, error);   // false: error names the line
//   openReplays();                                      // openConsole: --record / --replay
//
// The core's hooks: pollKey, clockSeconds and playMusic call beginStep; closeConsole
// calls replayClosing before the backend closes and replayClosed after.
#pragma once

#include "console/core/core.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zandrovia {

// The recording -----------------------------------------------------------------
inline constexpr int REPLAY_FORMAT = 1;
inline constexpr int REPLAY_FORMAT_STAGES = 2;          // ... of a recording with stage events
inline constexpr std::size_t REPLAY_STAGE_BYTES = 1u << 20;  // a stage file's bytes kept up to this
inline constexpr const char* REPLAY_MAGIC = "zandrovia-replay";

// What a run can make of steps, with room to spare (docs/replays.md, "Steps", has the
// figures): a step past these is refused before anything plays, so that no recording
// keeps a replay busy for longer than the run could have been.
inline constexpr double REPLAY_STEPS_PER_SECOND = 20000;    // of now() time; runs make about 1100
inline constexpr uint64_t REPLAY_STEP_ALLOWANCE = 100000;  // on top, for any start
inline constexpr uint64_t REPLAY_LAST_STEP = uint64_t(1) << 32;
inline constexpr double REPLAY_LAST_TIME = 1e9;           // seconds of now() at any event

// Times are written to the microsecond: the bound allows for one of slack, so that a
// recording written out again is read the same.
inline bool stepFitsTime(uint64_t step, double time) {
    return double(step) <= REPLAY_STEPS_PER_SECOND * (time + 0.000001) + double(REPLAY_STEP_ALLOWANCE);
}

enum class ReplayKind { Key, Clock, Settings, Stage, End };
enum class StepKind { Poll, Clock, Music };

struct ReplayEvent {
    ReplayKind kind;
    uint64_t step = 0;          // the step it belongs to, 1..
    double time = 0;            // the backend's now() when it came, for the pace
    int line = 0;               // line of the file
    std::string key;            // Key: the key text pollKey returned
    int64_t ticks = 0;          // Clock: the new reading, in ticks of the PC timer
    std::string settings;       // Settings: the game's settings text from this poll on
    bool byProgram = false;     // End: the program ended itself (not a signal, a window closed, a script's end)
    int status = 0;             // End: the exit status
    uint64_t calls = 0;         // End, stopped: in the step itself (0), or in this console call after it
    bool haveFingerprint = false;
    uint64_t fingerprint = 0;   // End: the state at the end; Stage: the file's bytes
    std::string stageName;      // Stage: the file the game read, other than the last one
    bool stageKept = false;     // Stage: its bytes are in the recording (not over REPLAY_STAGE_BYTES)
    std::string stageBytes;
};

struct Recording {
    int format = REPLAY_FORMAT;
    std::string program;        // the version that recorded it
    bool haveSeed = false;      // --seed given; otherwise the program seeds from the clock
    double seed = 0;
    double clockStart = 0;      // time of day when the run began
    std::string stageName;      // "" when the folder had no stage file
    uint64_t stageFingerprint = 0;
    bool classicKeys = false;   // --keys classic: only the last key pressed repeats
    double repeatDelay = 0.5;   // --repeat: seconds to the first repeat of a held key
    double repeatRate = 10.9;   // ... and repeats a second after it
    int computer[5] = {};       // --computer: [player 1..4] the computer's level, 0 the keyboard
    int level = 2;              // --level: of a player the Options screen makes a computer
    std::vector<ReplayEvent> events;
    int leftOutLine = 0;        // the last line, cut short or not an event, left out; 0 none
    std::string leftOutNote;    // "FILE:LINE: ..." saying so
};

// Reads and checks a whole recording; false with "FILE:LINE: what is wrong" in error.
// A last event line that is cut short or not an event is left out, with a note in the
// recording: a run cut off by a crash or a full disk plays up to there.
bool readRecording(const std::string& text, const std::string& file, Recording& out, std::string& error);

// Lines of a recording, each ending in a line end.
std::string recordingHeader(const Recording& recording);
// One setting of the header by its line's name ("repeat", "computer" ...): read from its
// value there, false when it is not one (the option rows check their values so), and
// its value as written.
bool readSetting(const std::string& name, const std::string& value, Recording& into);
std::string settingText(const std::string& name, const Recording& from);
std::string eventLine(const ReplayEvent& event);

std::string recordedKeyName(const std::string& keyText);    // "Enter", "a", "code:1", "scan:16"
std::string keyFromRecordedName(const std::string& name);   // "" when the name means no key
std::string fingerprintText(uint64_t fingerprint);          // 16 hex digits

// The run ------------------------------------------------------------------------
// Checks --record, --replay and --to-end and gets them ready before the backend opens:
// a bad or mismatched recording is refused here with one line and status 2.
void openReplays();
void startReplays();                          // once the backend is open: the header of --record
void useSettings(const Recording& settings);  // the settings of play a recording holds, from now on
Recording settingsInUse();                    // ... and those the run plays with

// A recording that could not be written stops at its last whole line, and says so at
// once. A backend that can tell others (a room, its players) asks, or is called then.
bool recordingFailed();
void whenRecordingFails(void (*tell)(const std::string& message));

// The controls of a replay on a real clock: Space pauses, + and - change the speed.
struct ReplayPace {
    bool paused = false;
    double speed = 1;          // 1/4 .. 16
};
ReplayPace replayPace();
std::string replayMark();     // "REPLAY x2", "REPLAY paused x1/4"; "" when no replay runs

bool beginStep(StepKind kind);                // counts a step; true when a replay gives its input
std::string replayedKey();                    // pollKey while a replay runs
double replayNextDue();                       // when a replay on a real clock steps next
std::string passKey(std::string key);         // every live poll's result, recorded when asked
double passClockTicks(double ticks);          // every clock reading: recorded, or replaced by a replay
bool takeEscape();                            // empties the keyboard buffer; true when Esc was in it
std::vector<std::string> takeKeys();          // empties it, giving back what was in it
double replayMusicPace();                     // music of a replay plays this many times as fast
bool pollFindsNothing();                      // counts an empty poll: true from the second in a row
bool replayHoldsRun();                        // headless: a replay, not the script, ends the run

int replayClosing(int status, bool byProgram);// the end line of a recording, the end check of a replay
void replayClosed();                          // after the backend closed: messages, --to-end's print

uint64_t stateFingerprint();                  // the game's state with the screen, random and music state
uint64_t randomGeneratorState();              // the random generator, for the fingerprint

}  // namespace zandrovia
