// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker through SDL2 audio: the synthesiser fed from the device's callback.
//
// Notes arrive on the game's thread with a start in backend time; they are handed over
// in steady-clock seconds, and the callback maps those to sample positions of its stream.
// The stream's clock follows the steady clock gently (device clocks drift, callbacks come
// in bursts) and snaps to it after a stall. Every block is rendered AUDIO_LEAD_BLOCKS
// blocks behind real time, so a note that starts "now" still lands on its own sample.
// Whatever the game is handed (a server can send anything), the hand-off stays small
// and cheap: a note over already or further ahead than the synthesiser's horizon is
// dropped at once, and both lists keep the room they were given at open.
#include "console/media/audio.h"
#include "console/media/synth.h"

#ifdef ZANDROVIA_HAVE_SDL2
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>
#endif

namespace zandrovia {

#ifdef ZANDROVIA_HAVE_SDL2

namespace {

constexpr int AUDIO_FRAMES = 256;               // 5.8 ms a block
constexpr double AUDIO_LEAD_BLOCKS = 2;
constexpr double AUDIO_FOLLOW = 0.05;           // share of the clock difference taken up per block
constexpr double AUDIO_RESYNC_SECONDS = 0.05;   // a larger difference is a stall: snap
constexpr std::size_t AUDIO_MAX_PENDING =
    4096; // notes between two callbacks at most: a device that never asks must not grow memory

struct PendingNote {
    double at;          // steady-clock seconds
    double length;
    double frequency;
};

struct AudioState {
    SDL_AudioDeviceID device = 0;
    double (*now)() = nullptr;
    double lead = 0;                    // seconds the stream runs behind the steady clock
    std::mutex lock;
    std::vector<PendingNote> pending;   // under lock
    // The callback's own:
    std::vector<PendingNote> taken;
    Synth synth;
    bool started = false;
    double blockTime = 0;               // steady seconds that the next sample stands for
};

AudioState* audio = nullptr;

// The sound libraries say on stderr why there is no sound (ALSA prints its whole
// configuration trouble), and stderr is the terminal the game draws on. Silence is the
// fallback and tells the player enough, so their words go nowhere: stderr points to
// /dev/null while a device is opened or closed, SDL's log is dropped, and ALSA, where
// SDL has loaded it, gets a handler that says nothing.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0) return;
        saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved >= 0 && ::dup2(nowhere, 2) < 0) {
            ::close(saved);
            saved = -1;
        }
        ::close(nowhere);
    }
    ~QuietStderr() {
        if (saved < 0) return;
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved = -1;
};

void dropSdlLog(void*, int, SDL_LogPriority, const char*) {}

extern "C" void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto setHandler = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(dropAlsaError);
    ::dlclose(alsa);
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void fillAudio(void* userdata, Uint8* stream, int bytes) {
    AudioState& a = *static_cast<AudioState*>(userdata);
    std::size_t frames = std::size_t(bytes) / sizeof(float);
    double t = steadySeconds() - a.lead;
    if (!a.started || std::abs(t - a.blockTime) > AUDIO_RESYNC_SECONDS) a.blockTime = t;
    else a.blockTime += AUDIO_FOLLOW * (t - a.blockTime);
    a.started = true;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        a.taken.swap(a.pending);
    }
    for (const PendingNote& n : a.taken) {
        int64_t start = a.synth.position + std::llround((n.at - a.blockTime) * SAMPLE_RATE);
        queueSynthNote(a.synth, start, std::llround(n.length * SAMPLE_RATE), n.frequency);
    }
    a.taken.clear();
    renderSynth(a.synth, reinterpret_cast<float*>(stream), frames);
    a.blockTime += double(frames) / SAMPLE_RATE;
}

}  // namespace

bool openAudio(double (*now)()) {
    if (audio) return true;
    QuietStderr quiet;
    SDL_LogSetOutputFunction(dropSdlLog, nullptr);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    quietAlsa();
    audio = new AudioState;
    audio->now = now;
    audio->pending.reserve(AUDIO_MAX_PENDING);  // swapped with taken: neither grows again
    audio->taken.reserve(AUDIO_MAX_PENDING);
    SDL_AudioSpec want{}, have{};
    want.freq = SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = AUDIO_FRAMES;
    want.callback = fillAudio;
    want.userdata = audio;
    audio->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the device's format
    if (audio->device == 0) {
        delete audio;
        audio = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audio->lead = AUDIO_LEAD_BLOCKS * have.samples / SAMPLE_RATE;
    SDL_PauseAudioDevice(audio->device, 0);
    return true;
}

void audioSound(const Note& note) {
    if (!audio) return;
    double ahead = note.start - audio->now();
    if (!(ahead <= SYNTH_HORIZON_SECONDS) || !(ahead + note.length > 0)) return;
    double at = steadySeconds() + ahead;
    std::lock_guard<std::mutex> guard(audio->lock);
    if (audio->pending.size() < AUDIO_MAX_PENDING) audio->pending.push_back({at, note.length, note.frequency});
}

void closeAudio() {
    if (!audio) return;
    QuietStderr quiet;
    SDL_CloseAudioDevice(audio->device);  // returns once the callback has finished
    delete audio;
    audio = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

#else

bool openAudio(double (*)()) { return false; }
void audioSound(const Note&) {}
void closeAudio() {}

#endif

}  // namespace zandrovia
