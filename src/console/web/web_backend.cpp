// SPDX-License-Identifier: GPL-2.0-or-later
// The web backend: the text screen on a canvas of the page, keys from the page, the
// speaker through Web Audio. Built only by the browser build (emscripten).
//
// Sections: clock, frames, keys, waiting, sound, open and close.
//
// The game runs on the page's only thread. Whenever it waits (music, an idle poll) the
// backend gives the thread back to the browser through ASYNCIFY (zandrovia_web_sleep),
// so that the page takes keys, paints the canvas and plays sound meanwhile; the game's
// stack is put aside and resumed where it was, and no game code knows. When to present
// and how long to wait are the core's; this backend shows what it is given and waits.
//
// A frame is the display model rendered at 640 x 400 by the window's renderer and brought
// to the canvas's device pixels by the window's fitting (4:3, whole lines per picture
// line), so the canvas shows exactly what a window of that size would.
//
// The page side (page.js, web_console.js) provides the functions declared extern "C".
#ifdef __EMSCRIPTEN__

#include "console/core/core.h"
#include "console/core/key_repeat.h"
#include "console/core/replay.h"
#include "console/media/glyphs.h"
#include "console/media/picture.h"
#include "console/media/synth.h"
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
void zandrovia_web_frame(const uint8_t* rgba, int width, int height, int first, int count, int x, int y, int placeWidth,
                         int placeHeight, uint32_t border, int whole);
// The oldest key event the page kept: WEB_KEY_DOWN, WEB_KEY_UP or WEB_KEYS_LOST, its key,
// code, modifiers and performance time (seconds); -1 when none is left.
int zandrovia_web_take_key(char* key, int keySize, char* code, int codeSize, int* modifiers, double* at);
// Gives the thread to the browser for ms milliseconds, or until a key comes when wakeOnKey.
void zandrovia_web_sleep(double ms, int wakeOnKey);  // wakeOnKey | SLEEP_MAY_END_LATE
// Whether a message came on the page's link since this was last asked (it ends a wait too).
int zandrovia_web_news();
// Seconds since local midnight, with fractions.
double zandrovia_web_time_of_day();
// A note of the speaker: from performance time at (seconds) for length seconds.
void zandrovia_web_sound(double at, double length, double frequency);
// The game polled again after waiting on music: the same point of every pass of a match
// (performance seconds), for the pacing figures.
void zandrovia_web_pass(double at);
// Whether the page wants the screen's text with every frame (its tests do).
int zandrovia_web_wants_text();
// The 25 rows of the frame just shown, UTF-8, each ended by a line feed.
void zandrovia_web_screen_text(const char* text);
// The program has ended with status.
void zandrovia_web_closed(int status);
// A replay's mark: "REPLAY x2", "REPLAY paused x1".
void zandrovia_web_replay_mark(const char* mark);
}

namespace zandrovia {

namespace {

constexpr double FRAME_MARGIN = 0.0005;       // a frame begun in a wait on music ends this long before it
constexpr double FRAME_DELAY_LIMIT = 0.05;    // a frame put off longer is drawn whatever the wait

double origin = 0;                            // performance seconds at open

const GlyphSet* glyphs = nullptr;
Picture picture;                              // the screen at its own size
Picture fitted;                               // and fitted to the canvas
ScreenPlace fittedPlace{0, 0, 0, 0, -1};
uint32_t fittedBorder = 0;
std::vector<uint8_t> rgba;                    // the fitted picture as the canvas takes it

ScreenModel pending;                          // the display model of the next frame
bool havePending = false;
double pendingSince = 0;
double frameCost = 0;                         // seconds the last frame took
ScreenModel shown;                            // the display model of the last frame
bool shownValid = false;
bool shownBlink = false;
uint64_t shownVersion = 0;
int shownWidth = 0, shownHeight = 0;          // the canvas size of the last frame

// Clock -----------------------------------------------------------------------

double performanceSeconds() { return emscripten_get_now() / 1000; }
double webNow() { return performanceSeconds() - origin; }
double webTimeOfDay() { return zandrovia_web_time_of_day(); }

// Frames ----------------------------------------------------------------------

// The cells of each row (first..end-1, none when first == end) whose pixels differ from
// the last frame's: those that changed, the cursor's old and new cell, and on a blink
// the blinking ones; all of them when there is no last frame, or its width or palette
// differ.
struct Changes {
    bool all = false;
    Span cells[SCREEN_ROWS] = {};
    void add(int row, int column) {
        Span& span = cells[row];
        if (span.first == span.end) span = {column, column + 1};
        else span = {std::min(span.first, column), std::max(span.end, column + 1)};
    }
};

Changes changedCells(const ScreenModel& display, bool blink) {
    Changes changes;
    if (!shownValid || display.width != shown.width ||
        std::memcmp(display.palette, shown.palette, sizeof display.palette) != 0) {
        changes.all = true;
        for (Span& span : changes.cells) span = {0, display.width};
        return changes;
    }
    CellMarks changed = {};
    markChangedCells(shown, {false, shownBlink, shownBlink}, display, {false, blink, blink}, changed);
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int column = 0; column < display.width; ++column)
            if (changed[row][column]) changes.add(row, column);
    return changes;
}

// Fits only the cells of the picture that were rendered anew, and hands over only the
// lines of their text rows (16-line bands): lines do not mix while the picture is shown
// at whole lines a line, and a frame usually changes a few cells. Shrunk, or when the
// picture's place changes, the whole picture is fitted again, and a canvas of a new
// size (which the page cleared) is drawn whole.
void drawFrame(int width, int height, bool resized, const Changes& changes, int columns) {
    const ScreenPlace place = fitScreen(width, height);
    const bool whole = place.scale == 0 || place.width != fittedPlace.width || place.height != fittedPlace.height ||
                       place.scale != fittedPlace.scale || fitted.pixels.empty();
    int first = 0, last = picture.height;   // the lines of the fitted picture that changed
    if (whole) {
        fitPicture(picture, place, fitted);
    } else {
        first = picture.height;
        last = 0;
        const int cellWidth = picture.width / columns;
        for (int row = 0; row < SCREEN_ROWS; ++row) {
            const Span span = changes.cells[row];
            if (span.first == span.end) continue;
            const int top = row * GLYPH_HEIGHT;
            fitPictureArea(picture, place, fitted, top, top + GLYPH_HEIGHT, span.first * cellWidth,
                           span.end * cellWidth);
            first = std::min(first, top);
            last = top + GLYPH_HEIGHT;
        }
    }
    const uint32_t border = borderRgb(shown);
    const bool redraw = whole || resized || border != fittedBorder;
    fittedPlace = place;
    fittedBorder = border;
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
}

// Draws the frame of the display model when the canvas would show otherwise: the
// model's version, the blink phase or the canvas's size changed. Only the cells that
// changed are rendered and fitted: the whole picture took most of a millisecond.
void drawDisplay(const ScreenModel& display) {
    const double t = webNow();
    int width = 0, height = 0;
    zandrovia_web_canvas_size(&width, &height);
    if (width <= 0 || height <= 0) return;
    const bool blink = blinkOn(t);
    const bool resized = width != shownWidth || height != shownHeight;
    if (shownValid && display.version == shownVersion && blink == shownBlink && !resized) return;
    const PictureLook look{false, blink, blink};
    const Changes changes = changedCells(display, blink);
    if (changes.all) {
        renderScreen(display, *glyphs, look, picture);
    } else {
        for (int row = 0; row < SCREEN_ROWS; ++row)
            if (changes.cells[row].first != changes.cells[row].end)
                renderCells(display, *glyphs, look, row, changes.cells[row].first, changes.cells[row].end, picture);
    }
    if (&display != &shown) shown = display;
    shownVersion = display.version;
    shownBlink = blink;
    shownValid = true;
    shownWidth = width;
    shownHeight = height;
    if (resized) fittedPlace = ScreenPlace{0, 0, 0, 0, -1};
    drawFrame(width, height, resized, changes, display.width);
    if (zandrovia_web_wants_text()) {
        std::string text;
        for (int row = 1; row <= SCREEN_ROWS; ++row) text += screenRowText(row) + "\n";
        zandrovia_web_screen_text(text.c_str());
    }
    frameCost = webNow() - t;
}

// The core's refresh. The frame itself is drawn at the next wait, which knows how much
// time it has: a wait on music that ends sooner than a frame takes leaves it to the
// wait after, so that no pass is made late by a frame; any other wait draws it at once.
void webPresent(const ScreenModel& display) {
    if (&display != &pending) pending = display;
    if (!havePending) pendingSince = webNow();
    havePending = true;
}

void drawPending(double until) {
    if (!havePending) return;
    const double now = webNow();
    if (waitKind() == WaitKind::Music && until - now < frameCost + FRAME_MARGIN &&
        now - pendingSince < FRAME_DELAY_LIMIT)
        return;
    havePending = false;
    drawDisplay(pending);
}

// Keys ------------------------------------------------------------------------

// A pad's press and release name its control as key, its player as modifiers and a
// place of its own ("pad2.Fire", "touch1.Up") as code.
enum { WEB_KEY_DOWN, WEB_KEY_UP, WEB_KEYS_LOST, WEB_PAD_DOWN, WEB_PAD_UP };

// The key text of every key held down, by its place: a release names the place, and may
// name another character (Shift let go first), or a pad another key (the match began).
std::vector<std::pair<std::string, std::string>> held;

// Presses and releases go to the core's key repeat, at the moment the browser saw them.
// True when there was any.
bool webPump() {
    char key[64], code[64];
    int modifiers = 0, kind;
    double at = 0;
    bool any = false;
    while ((kind = zandrovia_web_take_key(key, sizeof key, code, sizeof code, &modifiers, &at)) >= 0) {
        any = true;
        const double when = std::clamp(at - origin, 0.0, webNow());
        auto place = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == code; });
        if (kind == WEB_KEY_DOWN || kind == WEB_PAD_DOWN) {
            std::string text =
                kind == WEB_KEY_DOWN ? browserKeyText({key, code, modifiers}) : padKeyText(modifiers, key, theGame());
            if (text.empty() || place != held.end()) continue;
            pressKey(text, when);
            held.emplace_back(code, text);
        } else if (kind == WEB_KEY_UP || kind == WEB_PAD_UP) {
            if (place == held.end()) continue;
            releaseKey(place->second, when);
            held.erase(place);
        } else {
            releaseAllKeys(when);
            held.clear();
        }
    }
    return any;
}

// Waiting ---------------------------------------------------------------------

bool afterMusic = false;                      // the last wait was on music
// An idle wait, or one on music run on past its moment, may end a few milliseconds late:
// a timer alone, not the page's messages that take a wait exactly to its end and cost a
// wake-up every few microseconds.
constexpr int SLEEP_MAY_END_LATE = 2;

// Takes the keys there are; with none, gives the browser the time until the moment or
// the next key, whichever is first (the page's sleep is exact to a fraction of a
// millisecond). It wakes at every blink change as well, so that the cursor keeps
// blinking through long music and idle screens.
void webWait(double until) {
    if (waitKind() == WaitKind::Music) {
        afterMusic = true;
    } else if (afterMusic) {
        afterMusic = false;
        zandrovia_web_pass(performanceSeconds());
    }
    drawPending(until);
    if (webPump()) return;
    for (;;) {
        const double now = webNow();
        if (now >= until) return;
        // The blink's next phase, also one that waited for the end of the last wait.
        if (shownValid && blinkOn(now) != shownBlink) {
            webPresent(shown);
            drawPending(until);
        }
        const double next = blinkWake(now, until);
        zandrovia_web_sleep((next - now) * 1000, waitMayEndLate() ? 1 | SLEEP_MAY_END_LATE : 1);
        if (webPump() || zandrovia_web_news()) return;
    }
}

// Sound -----------------------------------------------------------------------

// A note over already, or too far ahead for the speaker to take, is not posted at all.
void webSound(const Note& note) {
    double ahead = note.start - webNow();
    if (!(ahead <= SYNTH_HORIZON_SECONDS) || !(ahead + note.length > 0)) return;
    zandrovia_web_sound(origin + note.start, note.length, note.frequency);
}

// Open and close --------------------------------------------------------------

bool webOpen() {
    std::string error;
    glyphs = fontGlyphs(error);
    if (!glyphs) {
        std::fprintf(stderr, "zandrovia: %s\n", error.c_str());
        return false;
    }
    origin = performanceSeconds();
    drawDisplay(nextDisplay());
    return true;
}

int webClose(int status) {
    if (havePending) {  // the final screen, whatever the clock says
        havePending = false;
        drawDisplay(pending);
    }
    zandrovia_web_closed(status);
    return status;
}

}  // namespace

void webRetitle() { zandrovia_web_replay_mark(replayMark().c_str()); }

const Backend webBackend = {.name = "web",
                            .open = webOpen,
                            .present = webPresent,
                            .wait = webWait,
                            .now = webNow,
                            .sound = webSound,
                            .timeOfDay = webTimeOfDay,
                            .close = webClose,
                            // Its waits see keys, pads (page_pads.js looks for them itself) and the link.
                            .longestSleep = 1.0,
                            .retitle = webRetitle};

}  // namespace zandrovia

#endif
