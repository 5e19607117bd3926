#include "drivers/graphical/sdl_session.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace tz::gui {

bool SdlSession::start(std::string* error) {
    // Flat dialogs draw fastest in memory: the software renderer, and no GL set up behind the
    // window's surface (that alone took some 80 ms at each start). SDL_RENDER_DRIVER overrides.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_PING, "0");
    // SIGINT and SIGTERM come as SDL_QUIT; closing the last window is Cancel, not a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that brings a window the focus acts as well, as it did on the old platform (SDL
    // drops a click within 10 ms of a focus change otherwise).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display can be opened (is DISPLAY set?): ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    running_ = true;
    SDL_StartTextInput();
    return true;
}

void SdlSession::stop() {
    if (!running_)
        return;
    running_ = false;
    SDL_StopTextInput();
    if (TTF_WasInit())
        TTF_Quit();
    SDL_Quit();
}

}  // namespace tz::gui
