// Bringing a window in front and giving it the keyboard, on an X server with a window manager
// or without one (a bare server gives the keyboard to no window by itself); on other video
// drivers through SDL alone.
#pragma once

struct SDL_Window;

namespace tz::gui {

// In front of the others, with the keyboard. A window manager is asked to activate it; on a
// bare server the window is raised and takes the input focus itself, which falls back to the
// window under the pointer should the window close before another takes it.
void bringForward(SDL_Window* window);

// The keyboard for a window just clicked: a window manager gives it itself, a bare server not.
void keyboardOnClick(SDL_Window* window);

// Once SDL's video runs: a message SDL sends to a window that has closed meanwhile is no fault
// (SDL wakes its event wait so, from a connection of its own that may reach the server after
// the window's end); any other X error is SDL's to handle as before.
void spareClosedWindows();

}  // namespace tz::gui
