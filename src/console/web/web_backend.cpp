// The web backend: the text screen on a canvas of the page, keys from the page, the
// speaker through Web Audio. Built only by the browser build (emscripten).
//
// Sections: clock, frames, keys, waiting, sound, open and close.
//
// The game runs on the page's only thread. Whenever it waits (music, an idle poll) the
// backend gives the thread back to the browser through ASYNCIFY (zandrovia_web_sleep), so that
// the page takes keys, paints the canvas and plays sound meanwhile; the game's stack is
// put aside and resumed where it was, and no game code knows.
//
// A frame is the screen model rendered at 640 x 400 by the window's renderer and brought
// to the canvas's device pixels by the window's fitting (4:3, whole lines per picture
// line), so the canvas shows exactly what a window of that size would. Frames are made
// on a display clock of about 70 a second and only when what the canvas would show
// changed: the model, the blink phase or the canvas's size.
//
// The page side (page.js, web_console.js) provides the functions declared extern "C".
#ifdef __EMSCRIPTEN__

#include "console/core/core.h"
#include "console/core/key_repeat.h"
#include "console/media/glyphs.h"
#include "console/media/picture.h"
#include "console/web/web_keys.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern "C" {
// The canvas's size in device pixels.
void zandrovia_web_canvas_size(int* width, int* height);
// Shows a frame: rgba (width x height, 4 bytes a pixel) drawn at x, y stretched to
// placeWidth x placeHeight, where only lines first .. first + count - 1 changed; all of it
// on the border colour (0xRRGGBB) when whole.
void zandrovia_web_frame(const uint8_t* rgba, int width, int height, int first, int count, int x, int y,
                         int placeWidth, int placeHeight, uint32_t border, int whole);
// The oldest key event the page kept: WEB_KEY_DOWN, WEB_KEY_UP or WEB_KEYS_LOST, its key,
// code, modifiers and performance time (seconds); -1 when none is left.
int zandrovia_web_take_key(char* key, int keySize, char* code, int codeSize, int* modifiers, double* at);
// Gives the thread to the browser for ms milliseconds, or until a key comes when wakeOnKey.
void zandrovia_web_sleep(double ms, int wakeOnKey);
// Seconds since local midnight, with fractions.
double zandrovia_web_time_of_day();
// A note of the speaker: from performance time at (seconds) for length seconds.
void zandrovia_web_sound(double at, double length, double frequency);
// A wait on music that had to wait returned: its aim and when it returned (performance
// seconds), for the pacing figures.
void zandrovia_web_waited(double aim, double returned);
// Whether the page wants the screen's text with every frame (its tests do).
int zandrovia_web_wants_text();
// The 25 rows of the frame just shown, UTF-8, each ended by a line feed.
void zandrovia_web_screen_text(const char* text);
// The program has ended with status.
void zandrovia_web_closed(int status);
}

namespace zandrovia {

namespace {

constexpr double FRAME_PERIOD = 1.0 / 70;     // the display clock
constexpr double FRAME_MARGIN = 0.0005;       // a wait ends no later for a frame made during it
constexpr double IDLE_WAIT = 0.002;           // an idle poll gives the browser this long
constexpr double LONG_IDLE_WAIT = 0.010;      // ... once nothing has happened for a second
constexpr double LONG_IDLE_AFTER = 1.0;
constexpr double IDLE_AFTER_MUSIC = 0.05;     // a match waits on music every pass: no idling then

double origin = 0;                            // performance seconds at open
double lastBusy = -1;                         // the last wait on music
double lastActivity = 0;                      // the last key or wait

const GlyphSet* glyphs = nullptr;
Picture picture;                              // the screen at its own size
Picture previous;                             // the picture of the last frame
Picture fitted;                               // and fitted to the canvas
Picture band, fittedBand;                     // one text row of the picture, and fitted
ScreenPlace fittedPlace{};
uint32_t fittedBorder = 0;
bool fittedValid = false;
std::vector<uint8_t> rgba;                    // the fitted picture as the canvas takes it

ShownPicture shown;                           // the picture of the last frame
int shownWidth = 0, shownHeight = 0;          // the canvas size of the last frame
double lastFrame = -1;
double frameCost = 0;                         // seconds the last frame took to make

// Clock -----------------------------------------------------------------------

double performanceSeconds() { return emscripten_get_now() / 1000; }
double webNow() { return performanceSeconds() - origin; }
double webTimeOfDay() { return zandrovia_web_time_of_day(); }

// Frames ----------------------------------------------------------------------

// Fits only the bands of the picture (text rows) that changed since the last frame, and
// hands over only their lines: lines do not mix while the picture is shown at whole lines
// a line, and a frame of a match usually changes a few rows. Shrunk, or at a new size, the
// whole picture is fitted again, and a canvas of a new size (which the page cleared) is
// drawn whole.
void drawFrame(int width, int height, bool resized) {
    const ScreenPlace place = fitScreen(width, height);
    const bool whole = place.scale == 0 || !fittedValid || place.width != fittedPlace.width ||
                       place.height != fittedPlace.height || previous.pixels.size() != picture.pixels.size();
    int first = 0, last = picture.height;   // the lines of the fitted picture that changed
    if (whole) {
        fitPicture(picture, place, fitted);
    } else {
        first = picture.height;
        last = 0;
        const std::size_t bandPixels = std::size_t(picture.width) * GLYPH_HEIGHT;
        for (int top = 0; top < picture.height; top += GLYPH_HEIGHT) {
            const uint32_t* now = &picture.pixels[std::size_t(top) * picture.width];
            if (std::memcmp(now, &previous.pixels[std::size_t(top) * picture.width], bandPixels * 4) == 0) continue;
            band.width = picture.width;
            band.height = GLYPH_HEIGHT;
            band.pixels.assign(now, now + bandPixels);
            fitPicture(band, place, fittedBand);
            std::copy(fittedBand.pixels.begin(), fittedBand.pixels.end(), &fitted.pixels[std::size_t(top) * fitted.width]);
            first = std::min(first, top);
            last = top + GLYPH_HEIGHT;
        }
    }
    const uint32_t border = borderRgb(shown.model);
    const bool redraw = whole || resized || border != fittedBorder;
    if (first >= last && !redraw) return;  // the blink changed nothing here
    if (first >= last) first = last = 0;
    rgba.resize(fitted.pixels.size() * 4);
    for (std::size_t i = std::size_t(first) * fitted.width; i < std::size_t(last) * fitted.width; ++i) {
        uint32_t p = fitted.pixels[i];
        rgba[4 * i] = uint8_t(p >> 16);
        rgba[4 * i + 1] = uint8_t(p >> 8);
        rgba[4 * i + 2] = uint8_t(p);
        rgba[4 * i + 3] = 255;
    }
    zandrovia_web_frame(rgba.data(), fitted.width, fitted.height, first, last - first, place.x, place.y, place.width,
                        place.height, border, redraw);
    std::swap(previous, picture);
    fittedPlace = place;
    fittedBorder = border;
    fittedValid = true;
}

// Makes a frame when the display clock allows and the canvas would show otherwise: the
// screen, its blink phase or the canvas's size changed.
void webPresent() {
    double t = webNow();
    if (shown.valid && t - lastFrame < FRAME_PERIOD) return;
    int width = 0, height = 0;
    zandrovia_web_canvas_size(&width, &height);
    if (width <= 0 || height <= 0) return;
    if (!pictureChanged(shown, screen, t) && width == shownWidth && height == shownHeight) return;
    renderShown(shown, screen, *glyphs, false, t, picture);
    const bool resized = width != shownWidth || height != shownHeight;
    shownWidth = width;
    shownHeight = height;
    lastFrame = t;
    drawFrame(width, height, resized);
    if (zandrovia_web_wants_text()) {
        std::string text;
        for (int row = 1; row <= SCREEN_ROWS; ++row) text += screenRowText(row) + "\n";
        zandrovia_web_screen_text(text.c_str());
    }
    frameCost = webNow() - t;
}

// Keys ------------------------------------------------------------------------

enum { WEB_KEY_DOWN, WEB_KEY_UP, WEB_KEYS_LOST };

// The key text of every key held down, by its place: a release names the place, and may
// name another character (Shift let go first).
std::vector<std::pair<std::string, std::string>> held;

// Presses and releases go to the core's key repeat, at the moment the browser saw them.
void webPump() {
    char key[64], code[64];
    int modifiers = 0, kind;
    double at = 0;
    while ((kind = zandrovia_web_take_key(key, sizeof key, code, sizeof code, &modifiers, &at)) >= 0) {
        double now = webNow();
        lastActivity = now;
        double when = std::clamp(at - origin, 0.0, now);
        auto place = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == code; });
        if (kind == WEB_KEY_DOWN) {
            std::string text = browserKeyText({key, code, modifiers});
            if (text.empty() || place != held.end()) continue;
            pressKey(text, when);
            held.emplace_back(code, text);
        } else if (kind == WEB_KEY_UP) {
            if (place == held.end()) continue;
            releaseKey(place->second, when);
            held.erase(place);
        } else {
            releaseAllKeys(when);
            held.clear();
        }
    }
}

// Waiting ---------------------------------------------------------------------

// Busy polling of a screen with nothing else to do gives the browser a little time (a
// key ends it at once); during a match, which waits on music every pass, it never does.
void webIdle() {
    double now = webNow();
    if (now - lastBusy < IDLE_AFTER_MUSIC) return;
    double wait = now - lastActivity >= LONG_IDLE_AFTER ? LONG_IDLE_WAIT : IDLE_WAIT;
    zandrovia_web_sleep(wait * 1000, 1);
    webPump();
}

// Gives the browser the time until t, waking for every frame the display clock and
// the blink need; the page's sleep is exact to a fraction of a millisecond, and a frame
// is only begun when it can be done before t.
void webWaitUntil(double t) {
    for (bool slept = false;; slept = true) {
        webPump();
        // A frame that could not be made before the moment waits for the next present.
        if (t - webNow() > frameCost + FRAME_MARGIN) webPresent();
        double now = webNow();
        if (now >= t) {
            lastBusy = lastActivity = now;
            if (slept) zandrovia_web_waited(origin + t, origin + now);
            return;
        }
        double until = std::min(t, (std::floor(now / BLINK_STEP) + 1) * BLINK_STEP);
        if (shown.valid && screen.version != shown.version) until = std::min(until, lastFrame + FRAME_PERIOD);
        zandrovia_web_sleep(std::max(0.0, until - now) * 1000, 0);
    }
}

// Sound -----------------------------------------------------------------------

void webSound(const Note& note) { zandrovia_web_sound(origin + note.start, note.length, note.frequency); }

// Open and close --------------------------------------------------------------

bool webOpen() {
    std::string error;
    glyphs = fontGlyphs(error);
    if (!glyphs) {
        std::fprintf(stderr, "zandrovia: %s\n", error.c_str());
        return false;
    }
    origin = performanceSeconds();
    webPresent();
    return true;
}

int webClose(int status) {
    shown.valid = false;  // the last screen is shown whatever the display clock says
    lastFrame = -1;
    webPresent();
    zandrovia_web_closed(status);
    return status;
}

}  // namespace

const Backend webBackend = {"web", webOpen, webPresent, webPump, webIdle, webNow,
                            webWaitUntil, webSound, webTimeOfDay, webClose};

}  // namespace zandrovia

#endif
