// An SDL window with its renderer, made without the desktop's frame: the driver draws the old
// frame and caption bar itself, and the caption bar moves the window.
#pragma once

#include <SDL.h>

#include <string>

namespace tz::gui {

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    int width = 0, height = 0;
    int dragHeight = 0;    // the caption bar's bottom, for the hit test
    bool sizable = false;  // its edges resize it (a window that covers the screen)

    SdlWindow() = default;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();

    // False, with the reason, when SDL can make no window or renderer.
    bool open(const std::string& title, int x, int y, int w, int h, std::string* error);
    void resize(int w, int h);
    void setSizable(bool on);
    Uint32 id() const { return SDL_GetWindowID(window); }
};

}  // namespace tz::gui
