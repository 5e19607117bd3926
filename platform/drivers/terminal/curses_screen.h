// The process's terminal through ncurses: its size, cells put with a look, the cursor, and raw
// escape sequences for what ncurses does not know (mouse and keyboard modes). Kept apart from the
// rest of the driver so that ncurses' macros meet no other header.
#pragma once

#include <string>
#include <string_view>

#include "drivers/terminal/screen_cells.h"

namespace tz::term {

class CursesScreen {
public:
    CursesScreen() = default;
    ~CursesScreen();
    CursesScreen(const CursesScreen&) = delete;
    CursesScreen& operator=(const CursesScreen&) = delete;

    // Takes over the terminal on standard input and output; false with the reason when it cannot.
    bool begin(std::string* error);
    // Gives the terminal back as it was.
    void end();
    bool active() const { return active_; }

    int width() const;
    int height() const;
    // The terminal has a new size (from the kernel's window size).
    void resize(int width, int height);
    bool colours() const { return colours_; }
    bool unicode() const { return unicode_; }

    void clear();
    void put(int x, int y, const ScreenCell& cell);
    void text(int x, int y, std::string_view ascii, int maxWidth, Look look);
    void cursor(int x, int y);
    void hideCursor();
    // Sends the frame drawn since the last one.
    void show();
    // Bytes straight to the terminal, after what ncurses holds.
    void writeRaw(std::string_view bytes);

private:
    bool active_ = false;
    bool colours_ = false;
    bool unicode_ = false;
    bool cursorShown_ = false;
    int cursorX_ = 0, cursorY_ = 0;
    void* screen_ = nullptr;  // SCREEN*
};

}  // namespace tz::term
