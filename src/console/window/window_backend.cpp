// SPDX-License-Identifier: GPL-2.0-or-later
// The window backend (--window): the text screen in an SDL2 window.
//
// Sections: clock, frames, events, waiting, the final screen, open and close.
//
// A frame is the screen model rendered at 640 x 400 (720 x 400 in the 9-dot look) and
// shown at 4:3 in the middle of the window, the rest in the border colour. Each picture
// line becomes a whole number of output lines; sideways the picture is brought to the
// 4:3 width by area (fitPicture), so that cells stay sharp and the window shows exactly
// what windowPicture computes.
#include "console/core/core.h"
#include "console/core/key_repeat.h"

#include <cstdio>
#include <string>

namespace zandrovia {

namespace {

// clang-format off
const OptionRow WINDOW_OPTIONS[] = {
    {.name = "window", .help = "play in an SDL2 window (Alt+Enter: full screen, PrintScreen: PNG)",
     .take = [](const char*) {
         options.window = true;
         return std::string();
     }, .inSettings = true},
    {.name = "nine-dot", .help = "with --window: the 9-dot character cell (720 x 400)", .take = [](const char*) {
         options.nineDot = true;
         return std::string();
     }, .inSettings = true},
};
// clang-format on

}  // namespace

}  // namespace zandrovia

#ifdef ZANDROVIA_HAVE_SDL2

#include "console/media/audio.h"
#include "console/media/glyphs.h"
#include "console/media/icon.h"
#include "console/media/pads.h"
#include "console/media/timed_poll.h"
#include "console/media/picture.h"
#include "console/window/window_frame.h"
#include "console/window/window_keys.h"
#include "console/window/window_x11_put.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace zandrovia {

int windowDisplayFile(SDL_Window* window);  // window_display_file.cpp; -1: none
bool windowDisplayQueued();                 // ... events X sent that SDL has not taken

namespace {

constexpr double SLEEP_SLACK = 0.002;         // the last stretch of a wait is slept precisely

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* fittedTexture = nullptr;         // the picture fitted to the window's width
int fittedWidth = 0, fittedHeight = 0;
const GlyphSet* glyphs = nullptr;
WindowFrame frame;                            // the picture as it stands on the texture
WindowKeys keys;
// A software renderer keeps the window's pixels from one present to the next, so only
// what changed is copied there; any other may hand back a buffer of old frames.
bool keepsPixels = false;
// With the software renderer on X11 the pictures go to X directly (window_x11_put.h),
// unless shrunk; going from one path to the other changes the place: all is drawn again.
bool putsToX = false;
constexpr Uint32 TITLE_NOTE_MS = 4000;        // where a picture went stays in the title this long
Uint32 titleRestoreAt = 0;                    // 0: the title is the game's own

ScreenModel shown;                            // the display model last presented
bool shownValid = false;
bool shownBlink = false;                      // the text and the cursor blink together
uint64_t shownVersion = 0;
bool outputStale = true;                      // the whole window needs drawing again (resize, expose)

// Clock -----------------------------------------------------------------------

using Clock = std::chrono::steady_clock;
Clock::time_point started;
// The display connection's file (X11), polled through a wait on music so that it ends on
// its moment with one wake-up; -1: SDL's own waits (another video driver).
int displayFile = -1;
// An SDL event pump costs four system calls; a key poll pumps, and a screen polls keys
// several times between two waits. Right after a pump, with SDL's queue empty and X
// having sent nothing since, nothing can have come: the pump is left out.
constexpr Uint32 PUMP_RESTS_MS = 4;  // ... this long at most: whatever SDL holds otherwise
Uint32 lastPump = 0;

double windowNow() { return std::chrono::duration<double>(Clock::now() - started).count(); }

// Frames ----------------------------------------------------------------------

bool sameScreen(const ScreenModel& a, const ScreenModel& b) {
    auto column = [](const ScreenModel& m) { return m.cursorColumn > m.width ? m.width : m.cursorColumn; };
    return a.width == b.width && a.cursorRow == b.cursorRow && column(a) == column(b) &&
           std::memcmp(a.palette, b.palette, sizeof a.palette) == 0 &&
           std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

// The texture holds the fitted picture, one texel an output pixel across; the renderer
// only repeats its lines, which nearest sampling does exactly.
bool prepareFitted(int width, int height) {
    if (fittedTexture && fittedWidth == width && fittedHeight == height) return true;
    if (fittedTexture) SDL_DestroyTexture(fittedTexture);
    fittedTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!fittedTexture) return false;
    SDL_SetTextureScaleMode(fittedTexture, SDL_ScaleModeNearest);
    fittedWidth = width;
    fittedHeight = height;
    return true;
}

// Where a rectangle of the fitted picture lands in the window.
SDL_Rect windowRect(const ScreenPlace& place, const FrameRect& r) {
    if (place.scale <= 0) return {place.x, place.y, place.width, place.height};
    return {place.x + r.x, place.y + r.y * place.scale, r.width, r.height * place.scale};
}

// Uploads the changed parts of the fitted picture and presents: the whole window when it
// is stale, the changed rectangles alone otherwise; nothing at all when nothing changed.
void drawWindow(bool blink, bool cursor) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const ScreenPlace place = fitScreen(width, height);
    if (!fittedTexture) frame.valid = false;
    const bool toX = putsToX && place.scale > 0;
    FrameChanges changes = updateFrame(frame, shown, *glyphs, {options.nineDot, blink, cursor}, place);
    if (changes.rects.empty() && !outputStale) return;
    const Picture& fitted = frame.fitted;
    if (toX) {
        outputStale =
            !x11Put(fitted, place, changes.rects, outputStale || changes.all, borderRgb(shown), width, height);
        return;
    }
    bool uploaded = prepareFitted(fitted.width, fitted.height);
    if (uploaded && changes.all)
        uploaded = SDL_UpdateTexture(fittedTexture, nullptr, fitted.pixels.data(), fitted.width * 4) == 0;
    else if (uploaded)
        for (const FrameRect& r : changes.rects) {
            SDL_Rect area{r.x, r.y, r.width, r.height};
            const uint32_t* from = &fitted.pixels[std::size_t(r.y) * fitted.width + r.x];
            uploaded = uploaded && SDL_UpdateTexture(fittedTexture, &area, from, fitted.width * 4) == 0;
        }
    if (outputStale || !keepsPixels || changes.all) {
        uint32_t border = borderRgb(shown);
        SDL_SetRenderDrawColor(renderer, uint8_t(border >> 16), uint8_t(border >> 8), uint8_t(border), 255);
        SDL_RenderClear(renderer);
        SDL_Rect target{place.x, place.y, place.width, place.height};
        if (uploaded) SDL_RenderCopy(renderer, fittedTexture, nullptr, &target);
    } else if (uploaded) {
        for (const FrameRect& r : changes.rects) {
            SDL_Rect area{r.x, r.y, r.width, r.height}, target = windowRect(place, r);
            SDL_RenderCopy(renderer, fittedTexture, &area, &target);
        }
    }
    // A failed upload leaves the texture unknown: the next present starts again.
    if (!uploaded) frame.valid = false;
    outputStale = !uploaded;
    SDL_RenderPresent(renderer);
}

// Draws only when what the window would show changed: the version of the display
// model, the phase of the blink, or the window itself.
void windowPresent(const ScreenModel& display) {
    if (!renderer) return;
    double t = windowNow();
    // Each change of the blink redraws the blinking cells and the cursor's cell.
    bool blink = blinkOn(t);
    bool changed = !shownValid || blink != shownBlink;
    if (!changed && display.version != shownVersion) {
        changed = !sameScreen(display, shown);
        shownVersion = display.version;
    }
    if (changed) {
        shown = display;
        shownVersion = display.version;
        shownBlink = blink;
        shownValid = true;
    }
    if (changed || outputStale) drawWindow(shownBlink, shownBlink);
}

// Events ----------------------------------------------------------------------

void savePicture() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string folder = picturesFolder();
    const std::string base = (folder == "." ? std::string() : folder + "/") + "zandrovia-" + stamp;
    std::error_code made;
    std::filesystem::create_directories(folder, made);  // ~/Pictures/zandrovia the first time
    std::string path = base + ".png";
    for (int n = 2; std::filesystem::exists(path); ++n) path = base + "-" + std::to_string(n) + ".png";
    std::string error;
    const bool saved = saveScreenPicture(path, error);
    if (saved) std::printf("zandrovia: screen saved as %s\n", path.c_str());
    else std::fprintf(stderr, "zandrovia: %s\n", error.c_str());
    std::fflush(stdout);
    // Said in the title for a moment: a window started from a menu has no terminal.
    SDL_SetWindowTitle(window, (options.title + (saved ? " - saved " + path : " - " + error)).c_str());
    titleRestoreAt = SDL_GetTicks() + TITLE_NOTE_MS;
}

void toggleFullScreen() {
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    outputStale = true;
}

// Presses and releases go to the core's key repeat, on the window's clock.
void applyKeyChanges(const std::vector<KeyChange>& changes) {
    for (const KeyChange& change : changes) switch (change.what) {
            case KeyChange::PRESS: pressKey(change.key, windowNow()); break;
            case KeyChange::RELEASE: releaseKey(change.key, windowNow()); break;
            case KeyChange::TYPE: pushKey(change.key); break;
            case KeyChange::SAVE_PICTURE: savePicture(); break;
            case KeyChange::TOGGLE_FULL_SCREEN: toggleFullScreen(); break;
        }
}

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: closeConsole(0);
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closeConsole(0);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The releases of keys held now would go to another window.
                forgetHeldKeys(keys);
                releaseAllKeys(windowNow());
            }
            outputStale = true;
            break;
        case SDL_RENDER_DEVICE_RESET:  // the textures are gone with the device
            if (fittedTexture) SDL_DestroyTexture(fittedTexture);
            fittedTexture = nullptr;
            [[fallthrough]];
        case SDL_RENDER_TARGETS_RESET:
            shownValid = false;
            outputStale = true;
            break;
        case SDL_KEYDOWN: applyKeyChanges(keyDownChanges(keys, event.key)); break;
        case SDL_KEYUP: applyKeyChanges(keyUpChanges(keys, event.key)); break;
        case SDL_TEXTINPUT: applyKeyChanges(textChanges(keys, event.text.text)); break;
        default: padEvent(event); break;
    }
}

bool nothingCame() {
    if (displayFile < 0 || padsConnected() || SDL_GetTicks() - lastPump >= PUMP_RESTS_MS) return false;
    return !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && !windowDisplayQueued();
}

// Handles the events there are; false when there were none.
bool windowPump() {
    if (titleRestoreAt && SDL_TICKS_PASSED(SDL_GetTicks(), titleRestoreAt)) {
        SDL_SetWindowTitle(window, options.title.c_str());
        titleRestoreAt = 0;
        lastPump = 0;
    }
    if (nothingCame()) return false;
    lastPump = SDL_GetTicks();
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
        any = true;
    }
    return any;
}

// Waiting ---------------------------------------------------------------------

// Waits for events while the moment is far, then sleeps the last stretch exactly; any
// event ends the wait. It wakes at every blink change as well, so that the cursor
// keeps blinking through long music and idle screens.
void windowWait(double until) {
    if (pollPads() | windowPump()) return;
    // An idle screen's wait may end a millisecond late: one wake-up, not two.
    const bool exact = waitKind() != WaitKind::Idle;
    for (;;) {
        double now = windowNow();
        if (now >= until) return;
        // The blink's next phase, also one that waited for the end of the last wait.
        if (shownValid && blinkOn(now) != shownBlink) windowPresent(shown);
        double next = blinkWake(now, until);
        double left = next - now;
        if (exact && displayFile >= 0 && !padsConnected()) {
            // SDL's queue and Xlib's are empty once pumped, so the file tells of the next event.
            if (windowPump()) return;
            pollfd file{displayFile, POLLIN, 0};
            if (timedPoll(&file, 1, left) > 0 && windowPump()) return;
        } else if (!exact || left > SLEEP_SLACK) {
            const int ms = exact ? int((left - SLEEP_SLACK / 2) * 1000) : int(std::ceil(left * 1000));
            if (SDL_WaitEventTimeout(nullptr, ms) && windowPump()) return;
        } else {
            std::this_thread::sleep_until(
                started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(next)));
        }
    }
}

// The final screen --------------------------------------------------------------

// Stays until a key or the closed window; PrintScreen and Alt+Enter still do their part,
// and a modifier pressed alone, the release of a key or the repeats of a key held from
// before end nothing.
void windowKeepFinalScreen() {
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(BLINK_STEP * 1000))) {
            std::vector<KeyChange> changes;
            if (event.type == SDL_QUIT) return;
            if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
                outputStale = true;
            } else if (event.type == SDL_KEYDOWN) {
                changes = keyDownChanges(keys, event.key);
            } else if (event.type == SDL_KEYUP) {
                changes = keyUpChanges(keys, event.key);
            } else if (event.type == SDL_TEXTINPUT) {
                changes = textChanges(keys, event.text.text);
            } else if (event.type == SDL_RENDER_DEVICE_RESET || event.type == SDL_RENDER_TARGETS_RESET) {
                handleEvent(event);
            }
            for (const KeyChange& change : changes) {
                if (change.what == KeyChange::PRESS || change.what == KeyChange::TYPE) return;
                if (change.what == KeyChange::SAVE_PICTURE) savePicture();
                if (change.what == KeyChange::TOGGLE_FULL_SCREEN) toggleFullScreen();
            }
        }
        windowPresent(shown);
    }
}

void windowSound(const Note& note) { audioSound(note); }

// Open and close --------------------------------------------------------------

bool haveEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The largest whole scale up to 3 that leaves room on the desktop for the frame.
int startScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = fitScreen(usable.w * 9 / 10, usable.h * 9 / 10).scale;
    return std::max(1, std::min(3, scale));
}

bool windowOpen() {
    std::string error;
    glyphs = fontGlyphs(error);
    if (!glyphs) {
        std::fprintf(stderr, "zandrovia: %s\n", error.c_str());
        return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C in the shell stops the game as usual
    // Without X11 or Wayland only the console's KMS display is left; probing Wayland
    // anyway would print its own complaints.
    bool chosenDriver = haveEnvironment("SDL_VIDEODRIVER");
    bool consoleOnly = !chosenDriver && !haveEnvironment("DISPLAY") && !haveEnvironment("WAYLAND_DISPLAY");
    if (consoleOnly) SDL_SetHint(SDL_HINT_VIDEODRIVER, "KMSDRM");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zandrovia: no display for --window (%s%s)\n",
                     consoleOnly ? "neither DISPLAY nor WAYLAND_DISPLAY is set; " : "", SDL_GetError());
        return false;
    }
    // SDL falls back to drivers that show nothing; only an explicit choice may use them.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!chosenDriver && (driver == "offscreen" || driver == "dummy")) {
        SDL_Quit();
        std::fprintf(stderr, "zandrovia: no display for --window (no X11, Wayland or KMS display found)\n");
        return false;
    }
    ScreenPlace size = fitScreen(1 << 20, SCREEN_ROWS * GLYPH_HEIGHT * startScale());
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                              size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info;
    keepsPixels = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (renderer) prepareFitted(size.width, SCREEN_ROWS * GLYPH_HEIGHT);
    putsToX = keepsPixels && fittedTexture && openX11Put(window);
    if (!fittedTexture) {
        std::fprintf(stderr, "zandrovia: cannot open the window (%s)\n", SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    Picture icon;  // the desktop files' icon, drawn from the same glyphs
    drawIcon(*glyphs, 64, icon);
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                                  icon.width * 4, SDL_PIXELFORMAT_RGB888)) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
    SDL_StartTextInput();
    started = Clock::now();
    if (!options.mute) openAudio(windowNow);
    openPads(windowNow);
#ifdef __linux__
    // The game's thread only (SDL's own started before it): the last stretch of a wait,
    // slept, lands within a few microseconds of its moment instead of 50, so music waits
    // need no spin.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
#endif
    displayFile = windowDisplayFile(window);
    windowPresent(nextDisplay());
    return true;
}

int windowClose(int status) {
    closePads();
    closeAudio();
    closeX11Put();
    putsToX = false;
    if (fittedTexture) SDL_DestroyTexture(fittedTexture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    fittedTexture = nullptr;
    renderer = nullptr;
    if (window) SDL_Quit();
    window = nullptr;
    return status;
}

}  // namespace

void windowRetitle() {
    if (window) SDL_SetWindowTitle(window, options.title.c_str());
}

const Backend windowBackend = {.name = "window",
                               .open = windowOpen,
                               .present = windowPresent,
                               .wait = windowWait,
                               .now = windowNow,
                               .sound = windowSound,
                               .timeOfDay = localTimeOfDay,
                               .close = windowClose,
                               .chosenBy = "window",
                               .keepFinalScreen = windowKeepFinalScreen,
#ifdef __linux__
                               .preciseWait = true,
#endif
                               .options = WINDOW_OPTIONS,
                               .retitle = windowRetitle};

}  // namespace zandrovia

#else  // built without SDL2

namespace zandrovia {

namespace {
bool windowOpen() {
    std::fprintf(stderr, "zandrovia: --window is not available: this build has no SDL2\n");
    return false;
}
double zero() { return 0; }
void waitNothing(double) {}
void soundNothing(const Note&) {}
int closeStatus(int status) { return status; }
}  // namespace

const Backend windowBackend = {.name = "window",
                               .open = windowOpen,
                               .wait = waitNothing,
                               .now = zero,
                               .sound = soundNothing,
                               .timeOfDay = zero,
                               .close = closeStatus,
                               .chosenBy = "window",
                               .options = WINDOW_OPTIONS};

}  // namespace zandrovia

#endif
