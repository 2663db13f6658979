// SPDX-License-Identifier: GPL-2.0-or-later
// window-put-check: the window backend's presents against the pixels the X server holds.
// Run on an X server of 24-bit TrueColor (x11_put_e2e.sh does, under Xvfb):
//
//   window-put-check
//
// Each step changes the screen or the window and presents; the window, read back with
// XGetImage, must be windowPicture of the screen in the blink's phase of that present,
// pixel for pixel. The steps run twice: the pixels through a segment shared with the
// server (where it offers MIT-SHM) and in the requests themselves. Prints a line a step; status 0 when all match, 1 at the first that
// does not, 2 when the window cannot be opened or read.
#include "console/core/core.h"
#include "console/media/glyphs.h"
#include "console/media/picture.h"
#include "console/window/window_x11_put.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace zandrovia;

namespace {

Display* display = nullptr;
Window xWindow = 0;
SDL_Window* sdlWindow = nullptr;

bool findWindow() {
    sdlWindow = nullptr;
    for (Uint32 id = 1; id < 16 && !sdlWindow; ++id) sdlWindow = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}

// Lets the backend take the window's events (a resize, its exposure) for a moment.
void pumpFor(double seconds) {
    const double until = windowBackend.now() + seconds;
    while (windowBackend.now() < until) windowBackend.wait(until);
}

void resize(int width, int height) {
    SDL_SetWindowPosition(sdlWindow, 0, 0);  // XGetImage reads a window wholly on the screen
    SDL_SetWindowSize(sdlWindow, width, height);
    for (int i = 0; i < 100; ++i) {
        XWindowAttributes attributes;
        XSync(display, False);
        if (XGetWindowAttributes(display, xWindow, &attributes) && attributes.width == width &&
            attributes.height == height)
            break;
        pumpFor(0.02);
    }
    pumpFor(0.1);
}

bool shownPhase = false;  // the blink's phase the window shows

// Presents at a moment that lies in one phase of the blink from start to end; that phase.
// toX: some present of those put to X (one again in the next phase may draw nothing).
bool presentInOnePhase(const ScreenModel& model, bool& toX) {
    const unsigned long puts = x11PutCount();
    for (;;) {
        const bool before = blinkOn(windowBackend.now());
        windowBackend.present(model);
        toX = x11PutCount() != puts;
        if (blinkOn(windowBackend.now()) == before) return shownPhase = before;
    }
}

// The first pixel where the window differs from what it must show; empty when none.
std::string difference(const ScreenModel& model, bool phase, const GlyphSet& glyphs) {
    XWindowAttributes attributes;
    XSync(display, False);
    if (!XGetWindowAttributes(display, xWindow, &attributes)) return "cannot read the window's size";
    const int width = attributes.width, height = attributes.height;
    XImage* image = XGetImage(display, xWindow, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return "XGetImage failed";
    Picture picture, expected;
    renderScreen(model, glyphs, {false, phase, phase}, picture);
    windowPicture(picture, borderRgb(model), width, height, expected);
    std::string found;
    for (int y = 0; y < height && found.empty(); ++y)
        for (int x = 0; x < width && found.empty(); ++x) {
            const uint32_t shown = uint32_t(XGetPixel(image, x, y)) & 0xffffff;
            const uint32_t wanted = expected.pixels[std::size_t(y) * width + x];
            if (shown != wanted) {
                char line[120];
                std::snprintf(line, sizeof line, "at %d,%d of %dx%d: %06x, not %06x", x, y, width, height, shown,
                              wanted);
                found = line;
            }
        }
    XDestroyImage(image);
    return found;
}

void write(ScreenModel& model, int row, int column, const std::string& text, uint8_t attr) {
    for (std::size_t i = 0; i < text.size() && column + int(i) <= model.width; ++i)
        model.cells[row - 1][column - 1 + i] = {uint8_t(text[i]), attr};
    ++model.version;
}

struct Step {
    const char* what;
    std::function<void(ScreenModel&)> change;
    bool toX;  // the picture goes to X directly, not through SDL's present
};

// The steps in a window opened anew; 0 when every one shows as it must.
int runSteps(const GlyphSet& glyphs, bool shared) {
    allowX11Shared(shared);
    if (!windowBackend.open()) return 2;
    if (!findWindow()) return std::fprintf(stderr, "window-put-check: the window is not on X11\n"), 2;
    int opcode = 0, event = 0, error = 0;
    const bool offered = XQueryExtension(display, "MIT-SHM", &opcode, &event, &error);
    std::printf("pixels %s:\n", shared ? "through a shared segment" : "in the requests");

    ScreenModel model;
    for (int i = 0; i < 16; ++i) model.palette[i] = startPalette(i);
    // clang-format off
    const Step steps[] = {
        {"a first picture, blinking text and the cursor", [](ScreenModel& m) {
             write(m, 2, 3, "Blinking here", 0x8e);
             write(m, 12, 30, "1 = English   2 = Espanol", 0x1f);
             m.cursorRow = 12, m.cursorColumn = 56, ++m.version;
         }, true},
        {"resized to 1200x1000, two lines a line", [](ScreenModel&) { resize(1200, 1000); }, true},
        {"one cell's colour", [](ScreenModel& m) { write(m, 12, 30, "1", 0x4e); }, true},
        {"a run of text and the cursor moved", [](ScreenModel& m) {
             write(m, 20, 1, "Press any key", 0x0a);
             m.cursorRow = 20, m.cursorColumn = 14, ++m.version;
         }, true},
        {"the blink turns", [](ScreenModel&) {
             // From the phase shown, not the one now: reading the window back may take a phase.
             while (blinkOn(windowBackend.now()) == shownPhase) SDL_Delay(5);
         }, true},
        {"a palette change, the border too", [](ScreenModel& m) { m.palette[0] = 1, ++m.version; }, true},
        {"shrunk below one line a line", [](ScreenModel&) { resize(500, 300); }, false},
        {"a cell while shrunk", [](ScreenModel& m) { write(m, 2, 3, "b", 0x0c); }, false},
        {"1000x700 again, one line a line", [](ScreenModel& m) {
             resize(1000, 700);
             write(m, 25, 70, "CPU 4", 0x0b);
         }, true},
        {"40 columns", [](ScreenModel& m) {
             m.width = 40, ++m.version;
             write(m, 5, 5, "STAGE SELECT", 0x0e);
         }, true},
    };
    // clang-format on
    int status = 0;
    for (const Step& step : steps) {
        step.change(model);
        bool toX = false;
        const bool phase = presentInOnePhase(model, toX);
        std::string wrong = difference(model, phase, glyphs);
        if (wrong.empty() && step.toX != toX)
            wrong = step.toX ? "SDL's present, not X directly" : "X directly, not SDL's present";
        if (wrong.empty() && toX && x11PutShared() != (shared && offered))
            wrong = x11PutShared() ? "through a shared segment" : "not through a shared segment";
        std::printf("%s: %s\n", step.what, wrong.empty() ? "as it must be" : wrong.c_str());
        if (!wrong.empty()) {
            status = 1;
            break;
        }
    }
    return windowBackend.close(status);
}

}  // namespace

int main() {
    options.mute = true;
    std::string error;
    const GlyphSet* glyphs = fontGlyphs(error);
    if (!glyphs) return std::fprintf(stderr, "window-put-check: %s\n", error.c_str()), 2;
    for (const bool shared : {true, false})
        if (const int status = runSteps(*glyphs, shared)) return status;
    return 0;
}
