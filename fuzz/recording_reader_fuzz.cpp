// SPDX-License-Identifier: GPL-2.0-or-later
// The recording reader on any text: it must never crash, and what it accepts must obey
// the rules a replay counts on (steps and times that never go back, steps within the
// bounds, nothing after the end) and read back the same once written out again.
#include "console/core/replay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zandrovia;

namespace {

// A failed requirement is a finding: the fuzzer keeps the input that led to it.
void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "recording fuzzer: %s\n", what);
    std::abort();
}

bool sameEvent(const ReplayEvent& a, const ReplayEvent& b) {
    return a.kind == b.kind && a.step == b.step && a.key == b.key && a.ticks == b.ticks && a.settings == b.settings &&
           a.byProgram == b.byProgram && a.status == b.status && a.calls == b.calls &&
           a.haveFingerprint == b.haveFingerprint && a.fingerprint == b.fingerprint && a.stageName == b.stageName &&
           a.stageKept == b.stageKept && a.stageBytes == b.stageBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Recording read;
    std::string error;
    if (!readRecording(text, "fuzz.rec", read, error)) {
        require(error.rfind("fuzz.rec:", 0) == 0 && error.find('\n') == std::string::npos,
                "a refusal is not one line naming the file");
        return 0;
    }
    require(read.leftOutLine == 0 || read.leftOutNote.rfind("fuzz.rec:", 0) == 0, "a left-out line has no note");
    std::string again = recordingHeader(read);
    for (std::size_t i = 0; i < read.events.size(); ++i) {
        const ReplayEvent& event = read.events[i];
        require(event.step >= 1 && event.step <= REPLAY_LAST_STEP, "a step past the bounds");
        require(stepFitsTime(event.step, event.time), "more steps than the time allows");
        if (i > 0) {
            require(event.step >= read.events[i - 1].step && event.time >= read.events[i - 1].time, "a step goes back");
            require(read.events[i - 1].kind != ReplayKind::End, "an event after the end");
        }
        if (event.kind == ReplayKind::Stage)
            require(!event.stageKept || fingerprintBytes(FINGERPRINT_START, event.stageBytes.data(),
                                                         event.stageBytes.size()) == event.fingerprint,
                    "a stage event's bytes are not those its hash names");
        if (event.kind == ReplayKind::Key) require(!recordedKeyName(event.key).empty(), "a key that cannot be written");
        again += eventLine(event);
    }
    Recording back;
    require(readRecording(again, "fuzz.rec", back, error), "a recording written out again is refused");
    require(back.leftOutLine == 0 && back.events.size() == read.events.size(), "written out again, it lost events");
    for (std::size_t i = 0; i < read.events.size(); ++i)
        require(sameEvent(back.events[i], read.events[i]), "written out again, an event changed");
    require(back.format == read.format && back.stageName == read.stageName &&
                back.stageFingerprint == read.stageFingerprint && back.haveSeed == read.haveSeed &&
                back.level == read.level && back.classicKeys == read.classicKeys,
            "written out again, the header changed");
    return 0;
}
