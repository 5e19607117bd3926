#include "drivers/graphical/window_focus.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xproto.h>

#include <optional>
#include <string>

namespace tz::gui {

namespace {

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

std::optional<X11Window> x11Of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// A window manager holds the screen's manager selection while it runs.
bool windowManagerRuns(Display* display) {
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != 0;
}

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler sdlErrorHandler = nullptr;

int spareClosedWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return sdlErrorHandler ? sdlErrorHandler(display, error) : 0;
}

// The input focus to the window, and back to the pointer's window should it close. A window
// that is not (or no longer) viewable cannot take it: that error is the server's answer only.
void focusWindow(const X11Window& x) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, x.window, &attributes) || attributes.map_state != IsViewable)
        return;
    XSync(x.display, False);
    const auto previous = XSetErrorHandler(ignoreError);
    XSetInputFocus(x.display, x.window, RevertToPointerRoot, CurrentTime);
    XSync(x.display, False);
    XSetErrorHandler(previous);
}

}  // namespace

void bringForward(SDL_Window* window) {
    if (!window)
        return;
    // SDL raises the window and asks a window manager to activate it.
    SDL_RaiseWindow(window);
    const auto x = x11Of(window);
    if (!x) {
        SDL_SetWindowInputFocus(window);
        return;
    }
    if (!windowManagerRuns(x->display))
        focusWindow(*x);
}

void spareClosedWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11")
        return;
    const ErrorHandler previous = XSetErrorHandler(spareClosedWindow);
    if (previous != spareClosedWindow)
        sdlErrorHandler = previous;
}

void keyboardOnClick(SDL_Window* window) {
    if (!window || SDL_GetKeyboardFocus() == window)
        return;
    if (const auto x = x11Of(window); x && !windowManagerRuns(x->display))
        focusWindow(*x);
}

}  // namespace tz::gui
