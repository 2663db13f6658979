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

#ifdef ZANDROVIA_HAVE_XSHM
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <bit>
#include <cstring>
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
bool shareAllowed = true;

#ifdef ZANDROVIA_HAVE_XSHM
// With a local server the pixels go through a segment both map: a put is then a small
// request, not the rectangle's bytes through the socket. Nothing waits for the server
// to have read it: every write into the segment is followed by a put of what it wrote,
// so a put read late takes newer pixels that a later put takes again, and the last put
// of a still screen reads the pixels that stay.
XShmSegmentInfo segment{};
XImage* sharedImage = nullptr;
Visual* visual = nullptr;
bool shareRefused = false;  // the server cannot attach a segment of ours (not local)
bool attachFailed = false;

int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

void dropSegment() {
    if (!sharedImage) return;
    XShmDetach(display, &segment);  // after the puts before it, in the server's order
    shmdt(segment.shmaddr);
    sharedImage->data = nullptr;
    XDestroyImage(sharedImage);
    sharedImage = nullptr;
    segment = {};
}

// A segment of the fitted picture's size, attached on the server: one round trip, on
// the first picture and after a resize. False: the plain put from then on.
bool prepareSegment(int width, int height) {
    if (sharedImage && sharedImage->width == width && sharedImage->height == height) return true;
    dropSegment();
    if (shareRefused || !shareAllowed) return false;
    sharedImage = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &segment, unsigned(width),
                                  unsigned(height));
    if (!sharedImage || sharedImage->bits_per_pixel != 32 || sharedImage->bytes_per_line != width * 4) {
        if (sharedImage) XDestroyImage(sharedImage);
        sharedImage = nullptr;
        shareRefused = true;
        return false;
    }
    segment.shmid = shmget(IPC_PRIVATE, std::size_t(width) * height * 4, IPC_CREAT | 0600);
    segment.shmaddr = segment.shmid >= 0 ? static_cast<char*>(shmat(segment.shmid, nullptr, 0)) : nullptr;
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) segment.shmaddr = nullptr;
    bool attached = false;
    if (segment.shmaddr) {
        segment.readOnly = True;
        attachFailed = false;
        XErrorHandler before = XSetErrorHandler(noteAttachError);
        attached = XShmAttach(display, &segment) && (XSync(display, False), !attachFailed);
        XSetErrorHandler(before);
    }
    if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both let go
    if (!attached) {
        if (segment.shmaddr) shmdt(segment.shmaddr);
        XDestroyImage(sharedImage);
        sharedImage = nullptr;
        segment = {};
        shareRefused = true;
        return false;
    }
    sharedImage->data = segment.shmaddr;
    return true;
}

// Rectangle r of fitted into the segment and from there into the pixmap.
bool putShared(const Picture& fitted, const FrameRect& r) {
    if (!prepareSegment(fitted.width, fitted.height)) return false;
    uint32_t* into = reinterpret_cast<uint32_t*>(segment.shmaddr);
    for (int y = r.y; y < r.y + r.height; ++y) {
        const std::size_t at = std::size_t(y) * fitted.width + r.x;
        if (opaque)
            for (int x = 0; x < r.width; ++x) into[at + x] = fitted.pixels[at + x] | opaque;
        else std::memcpy(into + at, &fitted.pixels[at], std::size_t(r.width) * 4);
    }
    XShmPutImage(display, fittedLines, gc, sharedImage, r.x, r.y, r.x, r.y, unsigned(r.width), unsigned(r.height),
                 False);
    return true;
}

bool sharedOpen() { return sharedImage != nullptr; }
#else
void dropSegment() {}
bool putShared(const Picture&, const FrameRect&) { return false; }
bool sharedOpen() { return false; }
#endif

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
    if (putShared(fitted, r)) return;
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
#ifdef ZANDROVIA_HAVE_XSHM
    visual = attributes.visual;
    shareRefused = !XShmQueryExtension(display);
#endif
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
    if (display) dropSegment();
    if (fittedLines) XFreePixmap(display, fittedLines);
    if (gc) XFreeGC(display, gc);
    fittedLines = 0;
    gc = nullptr;
    display = nullptr;
    target = 0;
    opaqueCopy = {};
}

unsigned long x11PutCount() { return puts; }
bool x11PutShared() { return sharedOpen(); }
void allowX11Shared(bool allowed) { shareAllowed = allowed; }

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
bool x11PutShared() { return false; }
void allowX11Shared(bool) {}
bool x11Put(const Picture&, const ScreenPlace&, const std::vector<FrameRect>&, bool, uint32_t, int, int) {
    return false;
}

}  // namespace zandrovia

#endif
