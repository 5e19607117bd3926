// The window of an outside program: its command in a caption bar, its terminal screen in
// character cells of a fixed-pitch font, and a line that says how the program stands.
#pragma once

#include <string>

#include "drivers/graphical/text_cache.h"
#include "drivers/terminal/program_console.h"

struct SDL_Renderer;

namespace tz::gui {

struct ConsoleGeometry {
    int cellWidth = 8, cellHeight = 16;
    int captionHeight = 0;
    PixelRect screen;  // the terminal's cells
    int width = 0, height = 0;
};
ConsoleGeometry consoleGeometry(int rows, int cols, const Font& font);
// The rows and columns a window of that pixel size holds.
std::pair<int, int> consoleCells(int width, int height, const Font& font);

// The line under the screen.
std::string consoleFootText(const term::ProgramConsole& console);

void paintConsole(SDL_Renderer* renderer, TextCache& texts, const term::ProgramConsole& console, bool active);

}  // namespace tz::gui
