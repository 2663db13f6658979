// SPDX-License-Identifier: GPL-2.0-or-later
// The window's display connection as a file a wait can poll, apart from the backend:
// SDL_syswm.h brings in Xlib, whose macros (None, Bool, Status ...) the rest keeps out.
#ifdef ZANDROVIA_HAVE_SDL2

#include <SDL.h>
#include <SDL_syswm.h>

namespace zandrovia {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
Display* queueDisplay = nullptr;
}
#endif

int windowDisplayFile(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    queueDisplay = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        queueDisplay = info.info.x11.display;
        return ConnectionNumber(info.info.x11.display);
    }
#endif
    (void)window;
    return -1;
}

// Reads what the socket holds into Xlib's queue (one read), with the events a write
// of ours took in on the way, so that SDL's next pump finds them all.
bool windowDisplayQueued() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return !queueDisplay || XEventsQueued(queueDisplay, QueuedAfterReading) > 0;
#else
    return true;
#endif
}

}  // namespace zandrovia

#endif
