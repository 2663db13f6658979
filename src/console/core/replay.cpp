// SPDX-License-Identifier: GPL-2.0-or-later
// Recording a run as it happens and playing a recording back, on any backend.
//
// Sections: the game's part, state of the run, fingerprints, opening, recording,
// playing back, closing.
//
// Recording writes every event the moment it comes in and flushes it, so a run that
// ends any way leaves a recording that is whole up to that moment. Playing back gives
// pollKey and clockSeconds their recorded results at their steps, paced by the
// recorded times: a real backend waits until each event's moment, the headless one
// jumps to it. A run that stopped from outside (a signal, a closed window, the end of
// a script) is stopped at the same step; one that ended itself must end itself there.
#include "console/core/replay.h"

#include "console/core/key_repeat.h"
#include "console/core/messages.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrovia {

namespace {

// The game's part ----------------------------------------------------------------
GameInterface game{};

std::string gameSettings() { return game.settings ? game.settings() : std::string(); }

// A recording grows by about a megabyte an hour; one past this is not a recording.
constexpr std::uintmax_t RECORDING_MAX_BYTES = 64u << 20;

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

// The stage file of this folder as the game finds it: its name and fingerprint.
struct StageFacts {
    std::string name;   // "" when there is none
    uint64_t fingerprint = 0;
    bool readable = true;
    std::string bytes;
};

StageFacts currentStage() {
    StageFacts facts;
    if (!game.stageFile) return facts;
    facts.name = game.stageFile();
    if (facts.name.empty()) return facts;
    facts.readable = readFile(facts.name, facts.bytes);
    facts.fingerprint = fingerprintBytes(FINGERPRINT_START, facts.bytes.data(), facts.bytes.size());
    return facts;
}

// The settings a recording carries at its start, each with the option it stands for:
// a recording takes them from the options, a replay gives them back.
template <class AnyRecording, class Copy> void eachSetting(AnyRecording& recording, Copy copy) {
    copy(recording.haveSeed, options.haveSeed);
    copy(recording.seed, options.seed);
    copy(recording.classicKeys, keyRepeat.classic);
    copy(recording.repeatDelay, keyRepeat.delay);
    copy(recording.repeatRate, keyRepeat.rate);
    for (int p = 1; p <= 4; ++p) copy(recording.computer[p], options.computer[p]);
    copy(recording.level, options.level);
}

[[noreturn]] void refuse(const std::string& message) {
    printMessage(message);
    std::exit(2);
}

// A message while the run goes on: at once where no display holds the terminal,
// otherwise once the display has been given back.
void tellWhileRunning(const std::string& message) {
    if (options.headless) printMessage(message);
    else consoleNote(message);
}

const char* fileKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// A recording goes into a regular file only: a FIFO would block the program until
// someone reads it, a device takes bytes it cannot give back. Nothing waits: a FIFO
// opened this way without a reader fails at once, and the descriptor is what is
// checked, so that the name cannot change between the look and the open.
int openRecordingFile(const std::string& path) {
    const std::string cannot = "cannot write the recording '" + echo(path) + "': ";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    struct stat facts{};
    if (fd < 0) {
        int error = errno;
        if (::stat(path.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode))
            refuse(cannot + "it is " + fileKind(facts.st_mode) + ", not a regular file");
        refuse(cannot + std::strerror(error));
    }
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        ::close(fd);
        refuse(cannot + "it is " + fileKind(facts.st_mode) + ", not a regular file");
    }
    if (::ftruncate(fd, 0) != 0) refuse(cannot + std::strerror(errno));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// State of the run ------------------------------------------------------------------
uint64_t step = 0;              // steps begun

int recordFile = -1;
bool recordFailed = false;      // a write failed: the file ends on its last whole line
bool recordFull = false;        // the recording reached its limit and stopped there
std::uintmax_t recordBytes = 0; // written whole, every line
void (*tellFailure)(const std::string&) = nullptr;
Recording recordHeader;
std::string recordedSettings;
bool settingsRecorded = false;
double recordedTicks = -1;
uint64_t notedStage = 0;        // the fingerprint of the stage file the recording last named

// A replay's stage file: the folder's at the start, then each one the recording carries.
// The game reads these bytes, never the folder's file again.
std::string replayStageBytes;
bool replayStageKnown = false;

// The controls of a replay on a real clock. Recorded time R is due at now()
// anchorNow + (R - anchorRecorded) / speed; a pause holds at pausedAt.
ReplayPace controls;
double anchorRecorded = 0, anchorNow = 0;
double pausedAt = 0;            // the recorded time where the pause holds
int passSteps = 0;              // paused: steps that "." lets through before holding again
// The window opens under the game's own title, which tools look for, and takes the mark
// this long after.
constexpr double MARK_AFTER = 2;
bool markShown = false;

bool playing = false;
Recording playback;
std::size_t nextEvent = 0;
const ReplayEvent* endEvent = nullptr;
uint64_t stopStep = 0;          // the step at which the recorded run was stopped from outside
uint64_t stopCall = 0;          // ... in the step itself (0), or in this console call after it
double replayTicks = 0;
std::string replaySettings;
bool replaySettingsKnown = false;
bool reachedEnd = false;        // the replay got to where the recording ends
bool diverged = false;
std::string closingMessage;     // printed once the backend has given the display back
uint64_t finalFingerprint = 0;

}  // namespace

// Fingerprints --------------------------------------------------------------------

void describeGame(const GameInterface& description) { game = description; }

const GameInterface& theGame() { return game; }

uint64_t fingerprintBytes(uint64_t hash, const void* bytes, std::size_t size) {
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= at[i];
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

namespace {

uint64_t fold(uint64_t hash, int64_t value) { return fingerprintBytes(hash, &value, sizeof value); }

}  // namespace

uint64_t stateFingerprint() {
    uint64_t hash = FINGERPRINT_START;
    for (const auto& row : screen.cells)
        for (const ScreenCell& cell : row) hash = fold(fold(hash, cell.code), cell.attr);
    for (int value : {screen.width, screen.cursorRow, screen.cursorColumn, screen.foreColour, screen.backColour})
        hash = fold(hash, value);
    hash = fingerprintBytes(hash, screen.palette, sizeof screen.palette);
    hash = fold(hash, int64_t(randomGeneratorState()));
    for (int value : {musicState.tempo, musicState.length, musicState.octave, int(musicState.background)})
        hash = fold(hash, value);
    hash = fingerprintBytes(hash, &musicState.articulation, sizeof musicState.articulation);
    return game.fingerprint ? game.fingerprint(hash) : hash;
}

// Opening -------------------------------------------------------------------------

void openReplays() {
    if (!options.record.empty() && !options.replay.empty())
        refuse("--record and --replay exclude each other (see zandrovia --help)");
    if (options.toEnd && (options.replay.empty() || !options.headless))
        refuse("--to-end needs --headless and --replay FILE (see zandrovia --help)");

    if (!options.replay.empty()) {
        if (options.haveSeed) refuse("--seed cannot be given with --replay: the recording holds its seed");
        for (int p = 1; p <= 4; ++p)
            if (options.computer[p] != 0)
                refuse("--computer cannot be given with --replay: the recording says who plays");
        std::string text, error;
        std::error_code sizeError;
        if (std::filesystem::file_size(options.replay, sizeError) > RECORDING_MAX_BYTES && !sizeError)
            refuse("the recording '" + echo(options.replay) + "' is larger than 64 MiB");
        if (!readFile(options.replay, text)) refuse("cannot read the recording '" + echo(options.replay) + "'");
        if (!readRecording(text, options.replay, playback, error)) refuse(error);
        if (playback.leftOutLine) tellWhileRunning(playback.leftOutNote);
        StageFacts stage = currentStage();
        const std::string replay = echo(options.replay), name = echo(playback.stageName), here = echo(stage.name);
        if (name.empty() && !here.empty())
            refuse(replay + ": recorded without a stage file, but this folder has " + here +
                   "; play it back in a folder without one");
        if (!name.empty() && here.empty())
            refuse(replay + ": recorded with the stage file " + name + " (fingerprint " +
                   fingerprintText(playback.stageFingerprint) + "), which this folder does not have");
        if (!name.empty() && (!stage.readable || stage.fingerprint != playback.stageFingerprint))
            refuse(replay + ": recorded with another stage file: " + name + " had fingerprint " +
                   fingerprintText(playback.stageFingerprint) + ", this folder's " + here + " has " +
                   fingerprintText(stage.fingerprint));
        replayStageBytes = std::move(stage.bytes);
        replayStageKnown = !name.empty();
        useSettings(playback);
        for (const ReplayEvent& event : playback.events)
            if (event.kind == ReplayKind::End) endEvent = &event;
        if (!endEvent) stopStep = playback.events.empty() ? 1 : playback.events.back().step + 1;
        else if (!endEvent->byProgram) stopStep = endEvent->step, stopCall = endEvent->calls;
        playing = true;
    }

    if (playing && !options.headless) options.terminalTitle = "Zandrovia - " + replayMark();

    if (!options.record.empty()) {
        recordFile = openRecordingFile(options.record);
        StageFacts stage = currentStage();
        recordHeader.program = PROGRAM_VERSION;
        recordHeader.stageName = std::filesystem::path(stage.name).filename().string();  // one word, wherever it lay
        recordHeader.stageFingerprint = notedStage = stage.fingerprint;
        eachSetting(recordHeader, [](auto& recorded, const auto& live) { recorded = live; });  // as settingsInUse
    }
}

void useSettings(const Recording& settings) {
    eachSetting(settings, [](const auto& recorded, auto& live) { live = recorded; });
}

Recording settingsInUse() {
    Recording settings;
    eachSetting(settings, [](auto& recorded, const auto& live) { recorded = live; });
    return settings;
}

// Recording -----------------------------------------------------------------------

namespace {

// The first write that fails ends the recording: the file goes back to its last whole
// line, so that it plays up to there, and the run goes on without it.
void recordingStops(int error) {
    recordFailed = true;
    if (::ftruncate(recordFile, off_t(recordBytes)) != 0) error = errno;
    const std::string message = "the recording '" + echo(options.record) + "' stopped: " + std::strerror(error) +
                                "; it plays back up to its last whole line";
    tellWhileRunning(message);
    if (tellFailure) tellFailure(message);
}

void writeRecordLine(const std::string& line) {
    if (recordFile < 0 || recordFailed || recordFull) return;
    // At the limit the recording stops on a whole line, as if the run had been cut there.
    if (recordBytes + line.size() > RECORDING_MAX_BYTES) {
        recordFull = true;
        return;
    }
    for (std::size_t done = 0; done < line.size();) {
        ssize_t wrote = ::write(recordFile, line.data() + done, line.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return recordingStops(wrote < 0 ? errno : ENOSPC);
        done += std::size_t(wrote);
    }
    recordBytes += line.size();
}

ReplayEvent eventNow(ReplayKind kind) {
    ReplayEvent event{};
    event.kind = kind;
    event.step = step;
    event.time = std::max(0.0, backend->now());
    return event;
}

}  // namespace

bool recordingFailed() { return recordFailed; }

void whenRecordingFails(void (*tell)(const std::string& message)) { tellFailure = tell; }

void startReplays() {
    if (recordFile < 0) return;
    recordHeader.clockStart = std::fmod(std::max(0.0, backend->timeOfDay()), 86400.0);
    writeRecordLine(recordingHeader(recordHeader));
}

std::string passKey(std::string key) {
    if (recordFile < 0) return key;
    std::string settings = gameSettings();
    if (!settings.empty() && (!settingsRecorded || settings != recordedSettings)) {
        ReplayEvent event = eventNow(ReplayKind::Settings);
        event.settings = settings;
        writeRecordLine(eventLine(event));
        recordedSettings = settings;
        settingsRecorded = true;
    }
    if (!key.empty()) {
        ReplayEvent event = eventNow(ReplayKind::Key);
        event.key = key;
        if (!recordedKeyName(key).empty()) writeRecordLine(eventLine(event));
    }
    return key;
}

namespace {

// The whole file through the game's own handle, which is left at its start; its bytes
// are kept up to REPLAY_STAGE_BYTES.
uint64_t stageBytesOf(std::FILE* file, std::string& bytes, bool& whole) {
    uint64_t hash = FINGERPRINT_START;
    bytes.clear();
    whole = true;
    char buffer[1 << 16];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) {
        hash = fingerprintBytes(hash, buffer, got);
        if (bytes.size() + got <= REPLAY_STAGE_BYTES) bytes.append(buffer, got);
        else whole = false;
    }
    std::clearerr(file);
    std::fseek(file, 0, SEEK_SET);
    return hash;
}

// The first stage event makes the recording one of format 2: once its line is written
// whole, the version line, of the same length, is written over in place.
void noteStage(const std::string& name, std::FILE* file) {
    ReplayEvent event = eventNow(ReplayKind::Stage);
    event.fingerprint = stageBytesOf(file, event.stageBytes, event.stageKept);
    if (event.fingerprint == notedStage) return;
    notedStage = event.fingerprint;
    event.stageName = std::filesystem::path(name).filename().string();  // one word, wherever it lay
    const std::string line = eventLine(event);
    writeRecordLine(line);
    if (recordHeader.format == REPLAY_FORMAT_STAGES || recordFailed || recordFull) return;
    recordHeader.format = REPLAY_FORMAT_STAGES;
    const std::string first = std::string(REPLAY_MAGIC) + " " + std::to_string(REPLAY_FORMAT_STAGES);
    if (::pwrite(recordFile, first.data(), first.size(), 0) != ssize_t(first.size())) {
        recordBytes -= line.size();  // a version 1 file cannot hold the line
        recordingStops(errno);
    }
}

}  // namespace

// Playing back --------------------------------------------------------------------

namespace {

const char* stepName(StepKind kind) {
    switch (kind) {
        case StepKind::Poll: return "polls the keyboard";
        case StepKind::Clock: return "reads the clock";
        case StepKind::Music: return "plays music";
    }
    return "";
}

const ReplayEvent* eventHere() {
    if (nextEvent < playback.events.size() && playback.events[nextEvent].step == step)
        return &playback.events[nextEvent];
    return nullptr;
}

[[noreturn]] void diverge(int line, const std::string& what) {
    diverged = true;
    closingMessage = echo(options.replay) + ":" + std::to_string(line) + ": the replay went another way at step " +
                     std::to_string(step) + ": " + what;
    closeConsole(1);
}

constexpr double SLOWEST = 0.25, FASTEST = 16;
constexpr int PASS_STEP_LIMIT = 2000;  // "." on screens that play no music: about two seconds of a menu

bool steered() { return playing && backend->pollStep == 0; }

double recordedNow() {
    return controls.paused ? pausedAt : anchorRecorded + (backend->now() - anchorNow) * controls.speed;
}

double dueAt(double recorded) { return anchorNow + (recorded - anchorRecorded) / controls.speed; }

void anchorAt(double recorded) {
    anchorRecorded = recorded;
    anchorNow = backend->now();
}

void showMark() {
    markShown = true;
    options.title = "Zandrovia - " + replayMark();
    options.terminalTitle = options.title;
    if (backend->retitle) backend->retitle();
}

// Keys pressed during a replay steer it on a real clock and are thrown away; Esc ends it.
void checkEscape() {
    if (!steered()) {
        if (takeEscape()) closeConsole(0);
        return;
    }
    bool changed = false;
    for (const std::string& key : takeKeys()) {
        if (key == std::string(1, KEY_ESC)) closeConsole(0);
        const double here = recordedNow();
        if (key == " ") {
            controls.paused = !controls.paused;
            if (controls.paused) pausedAt = here;
            else anchorAt(pausedAt);
            passSteps = 0;
        } else if ((key == "+" || key == "=") && controls.speed < FASTEST) {
            controls.speed *= 2;
            anchorAt(here);
        } else if (key == "-" && controls.speed > SLOWEST) {
            controls.speed /= 2;
            anchorAt(here);
        } else if (key == "." && controls.paused) {
            passSteps = PASS_STEP_LIMIT;
        } else {
            continue;
        }
        changed = true;
    }
    if (changed || (!markShown && backend->now() >= MARK_AFTER)) showMark();
}

// A paused replay holds before its next step, presenting the display and taking keys;
// "." lets it through to its next music step, which ends a match's pass.
void holdWhilePaused(StepKind kind) {
    if (!steered()) return;
    checkEscape();
    while (controls.paused && passSteps == 0) {
        waitUntil(backend->now() + 0.05);
        checkEscape();
    }
    if (!controls.paused) return;
    passSteps = kind == StepKind::Music ? 0 : passSteps - 1;
}

// A real backend waits until the recorded moment, a little at a time so that keys are
// seen; the headless one jumps there. Times are written to the microsecond, so a run
// within half of one of its time is on time. A pass let through by "." does not wait.
void pace(double t) {
    for (;;) {
        if (controls.paused && passSteps > 0) {
            pausedAt = std::max(pausedAt, t);
            return;
        }
        const double due = controls.paused ? INFINITY : dueAt(t - 0.0000005);
        if (backend->now() >= due) return;
        waitUntil(std::min(due, backend->now() + 0.05));
        checkEscape();
    }
}

double nextEventTime() { return nextEvent < playback.events.size() ? playback.events[nextEvent].time : INFINITY; }

}  // namespace

uint64_t callsSinceStep = 0;
uint64_t replayStopCall = 0;

void stopReplayHere() {
    reachedEnd = true;
    closeConsole(0);
}

ReplayPace replayPace() { return controls; }

double replayNextDue() { return steered() && !controls.paused ? dueAt(nextEventTime()) : INFINITY; }

std::string replayMark() {
    if (!playing) return std::string();
    // Appended piece by piece: GCC 12 takes some concatenations here for overlapping copies.
    std::string mark = controls.paused ? "REPLAY paused x" : "REPLAY x";
    if (controls.speed < 1) mark += "1/";
    mark += std::to_string(int(controls.speed < 1 ? 1 / controls.speed : controls.speed));
    return mark;
}

double replayMusicPace() { return playing && !controls.paused ? controls.speed : 1; }

bool beginStep(StepKind kind) {
    if (playing) holdWhilePaused(kind);
    ++step;
    callsSinceStep = 0;
    if (!playing) return false;
    replayStopCall = 0;
    if (stopStep != 0 && stopCall != 0 && step == stopStep + 1)
        diverge(endEvent->line, "the recorded run was stopped " + std::to_string(stopCall) +
                                    " console calls after the step before, and this one came to a step first");
    if (stopStep != 0 && step == stopStep) {
        if (stopCall == 0) stopReplayHere();
        replayStopCall = stopCall;
    }
    if (endEvent && endEvent->byProgram && step > endEvent->step)
        diverge(endEvent->line, std::string("the program ") + stepName(kind) + " where the recorded run had ended");
    if (nextEvent < playback.events.size() && playback.events[nextEvent].kind == ReplayKind::Stage &&
        playback.events[nextEvent].step < step)
        diverge(playback.events[nextEvent].line, "the recorded run read the stage file " +
                                                     echo(playback.events[nextEvent].stageName) +
                                                     " here, this one did not");
    if (const ReplayEvent* event = eventHere()) {
        bool fits =
            event->kind == ReplayKind::End || event->kind == ReplayKind::Stage ||
            (kind == StepKind::Poll && (event->kind == ReplayKind::Key || event->kind == ReplayKind::Settings)) ||
            (kind == StepKind::Clock && event->kind == ReplayKind::Clock);
        if (!fits)
            diverge(event->line,
                    std::string("the program ") + stepName(kind) + " where the recording has another event");
    }
    return true;
}

std::string replayedKey() {
    endRound();
    refreshDisplay();
    takeInput();
    checkEscape();
    const ReplayEvent* event = eventHere();
    std::string settings = gameSettings();
    if (event && event->kind == ReplayKind::Settings) {
        replaySettings = event->settings;
        replaySettingsKnown = true;
        ++nextEvent;
        event = eventHere();
    }
    if (replaySettingsKnown && !settings.empty() && settings != replaySettings)
        diverge(event ? event->line : playback.events[nextEvent - 1].line,
                "the settings are '" + settings + "', the recording has '" + replaySettings + "'");
    if (event && event->kind == ReplayKind::Key) {
        pace(event->time);
        ++nextEvent;
        noteBusy();
        return event->key;
    }
    // Idle as in play, where that keeps the pace: a real backend behind the recorded time
    // catches up instead; on virtual time, idling as the run did keeps its timeline whole.
    if (pollFindsNothing() && (backend->pollStep > 0 || backend->now() < dueAt(nextEventTime()))) {
        idleWait();
        checkEscape();
    }
    return std::string();
}

double passClockTicks(double ticks) {
    if (beginStep(StepKind::Clock)) {
        if (const ReplayEvent* event = eventHere(); event && event->kind == ReplayKind::Clock) {
            pace(event->time);
            replayTicks = double(event->ticks);
            ++nextEvent;
        }
        return replayTicks;
    }
    if (recordFile >= 0 && ticks != recordedTicks) {
        ReplayEvent event = eventNow(ReplayKind::Clock);
        event.ticks = int64_t(ticks);
        writeRecordLine(eventLine(event));
        recordedTicks = ticks;
    }
    return ticks;
}

const std::string* stageFileRead(const std::string& name, std::FILE* file) {
    if (recordFile >= 0 && file) noteStage(name, file);
    if (!playing) return nullptr;
    if (const ReplayEvent* event = eventHere(); event && event->kind == ReplayKind::Stage) {
        ++nextEvent;
        if (!event->stageKept)
            diverge(event->line,
                    "the recorded run read a stage file of over 1 MiB, whose bytes the recording does not hold");
        replayStageBytes = event->stageBytes;
        replayStageKnown = true;
    }
    return replayStageKnown ? &replayStageBytes : nullptr;
}

bool replayHoldsRun() { return playing && (options.toEnd || options.script.empty()); }

// Closing -------------------------------------------------------------------------

int replayClosing(int status, bool byProgram) {
    finalFingerprint = stateFingerprint();
    if (recordFile >= 0) {
        ReplayEvent event = eventNow(ReplayKind::End);
        event.byProgram = byProgram;
        event.calls = callsSinceStep;
        event.status = status;
        event.haveFingerprint = true;
        event.fingerprint = finalFingerprint;
        writeRecordLine(eventLine(event));
        bool closed = ::close(recordFile) == 0;
        recordFile = -1;
        if (recordFailed && status == 0) status = 1;  // said when it happened
        if (!closed && !recordFailed) {
            closingMessage = "the recording '" + echo(options.record) + "' could not be written whole";
            if (status == 0) status = 1;
        } else if (recordFull) {
            closingMessage =
                "the recording '" + echo(options.record) + "' stopped at 64 MiB; it plays back up to there";
        }
    }
    if (!playing || diverged) return status;
    if (byProgram && (!endEvent || !endEvent->byProgram || endEvent->step != step)) {
        closingMessage =
            echo(options.replay) + ": the replay went another way: the program ended at step " + std::to_string(step) +
            (endEvent && endEvent->byProgram ? ", the recorded run at step " + std::to_string(endEvent->step)
                                             : std::string(", before the recording's end"));
        return status == 0 ? 1 : status;
    }
    if ((byProgram || reachedEnd) && endEvent && endEvent->haveFingerprint &&
        endEvent->fingerprint != finalFingerprint) {
        closingMessage = echo(options.replay) + ":" + std::to_string(endEvent->line) +
                         ": the replay ended in another state: fingerprint " + fingerprintText(finalFingerprint) +
                         ", recorded " + fingerprintText(endEvent->fingerprint);
        return status == 0 ? 1 : status;
    }
    return status;
}

void replayClosed() {
    if (!closingMessage.empty()) printMessage(closingMessage);
    if (!options.toEnd) return;
    std::string out;
    for (int row = 1; row <= SCREEN_ROWS; ++row) out += screenRowText(row) + "\n";
    out += "--\nfingerprint " + fingerprintText(finalFingerprint) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

}  // namespace zandrovia
