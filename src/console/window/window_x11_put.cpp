// SPDX-License-Identifier: GPL-2.0-or-later
// The window's picture put to X by hand; Xlib's macros (None, Bool, Status ...) stay in
// this file, as in window_display_file.cpp.
#include "console/window/window_x11_put.h"

#if defined(ZANDROVIA_HAVE_SDL2) && defined(ZANDROVIA_HAVE_X11)

#include <SDL.h>
#include <SDL_syswm.h>

#endif

#if defined(ZANDROVIA_HAVE_SDL2) && defined(ZANDROVIA_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xutil.h>

#include <bit>
#include <span>

namespace zandrovia {

namespace {

Display* display = nullptr;
Window target = 0;
GC gc = nullptr;
// The fitted picture, one line a line, on the server: the window's lines are copied
// from it there, so a line repeated goes through the socket once.
Pixmap fittedLines = 0;
int fittedWidth = 0, fittedHeight = 0, depth = 0;
XImage image{};                   // describes the pixels of each put
std::vector<uint32_t> opaqueCopy; // with a 32-bit visual: the pixels, alpha set
uint32_t opaque = 0;              // the alpha byte of a 32-bit visual
unsigned long puts = 0;

bool has32BitPixels(Display* x, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(x, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) found = formats[i].bits_per_pixel == 32 && formats[i].scanline_pad == 32;
    if (formats) XFree(formats);
    return found;
}

// Puts rectangle r of fitted into the pixmap at the same place.
void putToPixmap(const Picture& fitted, const FrameRect& r) {
    const uint32_t* pixels = fitted.pixels.data();
    if (opaque) {
        opaqueCopy.resize(fitted.pixels.size());
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                const std::size_t at = std::size_t(y) * fitted.width + x;
                opaqueCopy[at] = pixels[at] | opaque;
            }
        pixels = opaqueCopy.data();
    }
    image.width = fitted.width;
    image.height = fitted.height;
    image.bytes_per_line = fitted.width * 4;
    image.data = const_cast<char*>(reinterpret_cast<const char*>(pixels));
    XPutImage(display, fittedLines, gc, &image, r.x, r.y, r.x, r.y, unsigned(r.width), unsigned(r.height));
    image.data = nullptr;
}

bool preparePixmap(const Picture& fitted) {
    if (fittedLines && fittedWidth == fitted.width && fittedHeight == fitted.height) return true;
    if (fittedLines) XFreePixmap(display, fittedLines);
    fittedLines = XCreatePixmap(display, target, unsigned(fitted.width), unsigned(fitted.height), unsigned(depth));
    fittedWidth = fitted.width;
    fittedHeight = fitted.height;
    return fittedLines != 0;
}

}  // namespace

bool openX11Put(SDL_Window* window) {
    closeX11Put();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return false;
    const Visual* visual = attributes.visual;
    // SDL picks a DirectColor visual where there is one and fills its colour map
    // straight, so that a pixel of 0xRRGGBB shows as in TrueColor: the pixels its own
    // present puts there.
    const bool rgb = visual && (visual->c_class == TrueColor || visual->c_class == DirectColor) &&
                     visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
    if (!rgb || (attributes.depth != 24 && attributes.depth != 32) ||
        !has32BitPixels(info.info.x11.display, attributes.depth))
        return false;
    display = info.info.x11.display;
    target = info.info.x11.window;
    XGCValues values{};
    values.graphics_exposures = False;  // a copy from the pixmap sends no NoExpose event
    gc = XCreateGC(display, target, GCGraphicsExposures, &values);
    depth = attributes.depth;
    opaque = attributes.depth == 32 ? 0xff000000u : 0;
    image = {};
    image.format = ZPixmap;
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;  // our uint32_t
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = attributes.depth;
    image.bits_per_pixel = 32;
    image.red_mask = visual->red_mask;
    image.green_mask = visual->green_mask;
    image.blue_mask = visual->blue_mask;
    image.width = image.height = 1;
    image.bytes_per_line = 4;
    if (!XInitImage(&image)) {
        closeX11Put();
        return false;
    }
    return true;
}

void closeX11Put() {
    if (fittedLines) XFreePixmap(display, fittedLines);
    if (gc) XFreeGC(display, gc);
    fittedLines = 0;
    gc = nullptr;
    display = nullptr;
    target = 0;
    opaqueCopy = {};
}

unsigned long x11PutCount() { return puts; }

bool x11Put(const Picture& fitted, const ScreenPlace& place, const std::vector<FrameRect>& rects, bool all,
            uint32_t border, int width, int height) {
    if (!gc || place.scale <= 0) return false;
    const int scale = place.scale;
    if (all) {
        XSetForeground(display, gc, border | opaque);
        const int below = place.y + place.height, right = place.x + place.width;
        // clang-format off
        XRectangle round[] = {
            {0, 0, uint16_t(width), uint16_t(place.y)},
            {0, int16_t(below), uint16_t(width), uint16_t(height > below ? height - below : 0)},
            {0, int16_t(place.y), uint16_t(place.x), uint16_t(place.height)},
            {int16_t(right), int16_t(place.y), uint16_t(width > right ? width - right : 0), uint16_t(place.height)},
        };
        // clang-format on
        XFillRectangles(display, target, gc, round, 4);
    }
    if (!preparePixmap(fitted)) return false;
    const FrameRect whole[] = {{0, 0, fitted.width, fitted.height}};
    for (const FrameRect& r : all ? std::span<const FrameRect>(whole) : std::span<const FrameRect>(rects)) {
        putToPixmap(fitted, r);
        const int x = place.x + r.x;
        if (scale == 1) XCopyArea(display, fittedLines, target, gc, r.x, r.y, r.width, r.height, x, place.y + r.y);
        else
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int copy = 0; copy < scale; ++copy)
                    XCopyArea(display, fittedLines, target, gc, r.x, y, r.width, 1, x, place.y + y * scale + copy);
    }
    XFlush(display);
    ++puts;
    return true;
}

}  // namespace zandrovia

#else  // no X11 at build time, or an SDL without it: SDL's present only

namespace zandrovia {

bool openX11Put(SDL_Window*) { return false; }
void closeX11Put() {}
unsigned long x11PutCount() { return 0; }
bool x11Put(const Picture&, const ScreenPlace&, const std::vector<FrameRect>&, bool, uint32_t, int, int) {
    return false;
}

}  // namespace zandrovia

#endif
