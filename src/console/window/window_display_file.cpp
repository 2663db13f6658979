// SPDX-License-Identifier: GPL-2.0-or-later
// The window's display connection as a file a wait can poll, apart from the backend:
// SDL_syswm.h brings in Xlib, whose macros (None, Bool, Status ...) the rest keeps out.
#ifdef ZANDROVIA_HAVE_SDL2

#include <SDL.h>
#include <SDL_syswm.h>

namespace zandrovia {

int windowDisplayFile(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
    (void)window;
    return -1;
}

}  // namespace zandrovia

#endif
