#include "drivers/graphical/sdl_window.h"

#include <algorithm>

namespace tz::gui {

namespace {

constexpr int kEdge = 4;  // pixels along a sizable window's edges that resize it

SDL_HitTestResult hitTest(SDL_Window*, const SDL_Point* at, void* data) {
    const auto* self = static_cast<const SdlWindow*>(data);
    if (self->sizable) {
        // In a window 640 wide, x from 636 on is the right edge. The corner lies in both strips,
        // so it is tested before either.
        const bool right = at->x >= self->width - kEdge, bottom = at->y >= self->height - kEdge;
        if (right && bottom)
            return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
        if (right)
            return SDL_HITTEST_RESIZE_RIGHT;
        if (bottom)
            return SDL_HITTEST_RESIZE_BOTTOM;
    }
    return at->y < self->dragHeight ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

}  // namespace

SdlWindow::~SdlWindow() {
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
}

bool SdlWindow::open(const std::string& title, int x, int y, int w, int h, std::string* error) {
    window = SDL_CreateWindow(title.c_str(), x, y, std::max(1, w), std::max(1, h), SDL_WINDOW_BORDERLESS);
    if (!window) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        *error = std::string("cannot draw in a window: ") + SDL_GetError();
        return false;
    }
    width = w;
    height = h;
    // SDL keeps this pointer for later hit tests, so the object must stay at its address while the
    // window lives.
    SDL_SetWindowHitTest(window, hitTest, this);
    return true;
}

void SdlWindow::setSizable(bool on) {
    if (on == sizable)
        return;
    sizable = on;
    SDL_SetWindowResizable(window, on ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::resize(int w, int h) {
    if (w == width && h == height)
        return;
    // The size is kept as asked, even 0, though SDL is given at least 1.
    width = w;
    height = h;
    SDL_SetWindowSize(window, std::max(1, w), std::max(1, h));
}

}  // namespace tz::gui
