#include "drivers/graphical/console_view.h"

#include <SDL.h>

#include <algorithm>

#include "dos/cp1252.h"
#include "drivers/graphical/painter.h"

namespace tz::gui {

namespace {

constexpr int kBorder = 1;
constexpr int kPadding = 4;

int cellWidthOf(const Font& font) {
    return std::max(1, font.width("M"));
}

void fillRect(SDL_Renderer* r, const PixelRect& p, Colour c) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
    const SDL_Rect s{p.x, p.y, p.w, p.h};
    SDL_RenderFillRect(r, &s);
}

}  // namespace

ConsoleGeometry consoleGeometry(int rows, int cols, const Font& font) {
    ConsoleGeometry g;
    g.cellWidth = cellWidthOf(font);
    g.cellHeight = font.lineHeight();
    g.captionHeight = font.lineHeight() + kPadding;
    g.screen =
        PixelRect{kBorder + kPadding, kBorder + g.captionHeight + kPadding, cols * g.cellWidth, rows * g.cellHeight};
    g.width = g.screen.w + 2 * (kBorder + kPadding);
    // The foot line below the screen.
    g.height = g.screen.y + g.screen.h + kPadding + g.cellHeight + kPadding + kBorder;
    return g;
}

std::pair<int, int> consoleCells(int width, int height, const Font& font) {
    // With the same font the frame alone is 10 by 50, so 650 by 450 gives back 80 columns and 25
    // rows. A partly fitting cell is dropped, and a tiny window still reports 10 columns and 3
    // rows.
    const ConsoleGeometry empty = consoleGeometry(0, 0, font);
    const int cols = std::max(10, (width - empty.width) / empty.cellWidth);
    const int rows = std::max(3, (height - empty.height) / empty.cellHeight);
    return {rows, cols};
}

std::string consoleFootText(const term::ProgramConsole& c) {
    if (c.ended())
        return c.endText() + " - Enter or Esc closes this window";
    if (auto ending = term::endingText(c))
        return *ending;
    return "Running - the keys go to the program; Ctrl+C interrupts it, closing the window ends it";
}

void paintConsole(SDL_Renderer* renderer, TextCache& texts, const term::ProgramConsole& c, bool active) {
    const term::VtScreen& vt = c.screen();
    const ConsoleGeometry g = consoleGeometry(vt.rows(), vt.cols(), texts.font());
    const PixelRect all{0, 0, g.width, g.height};
    fillRect(renderer, all, colours::kBlack);
    fillRect(renderer, PixelRect{kBorder, kBorder, g.width - 2 * kBorder, g.height - 2 * kBorder}, colours::kWhite);
    const PixelRect bar{kBorder, kBorder, g.width - 2 * kBorder, g.captionHeight - 1};
    fillRect(renderer, bar, active ? colours::kActiveCaption : colours::kInactiveCaption);
    fillRect(renderer, PixelRect{bar.x, bar.y + bar.h, bar.w, 1}, colours::kBlack);
    texts.draw(c.commandLine(), bar.x + kPadding, bar.y + (bar.h - g.cellHeight) / 2,
               active ? colours::kCaptionText : colours::kBlack, bar);
    fillRect(renderer, g.screen, colours::kBlack);
    for (int row = 0; row < vt.rows(); ++row)
        for (int col = 0; col < vt.cols(); ++col) {
            const term::VtScreen::Cell cell = vt.cell(row, col);
            if (cell.width == 0 || cell.ch == ' ' || cell.ch == 0)
                continue;
            const PixelRect at{g.screen.x + col * g.cellWidth, g.screen.y + row * g.cellHeight,
                               g.cellWidth * cell.width, g.cellHeight};
            Colour ink = colours::kButtonFace;
            if (cell.reverse) {
                fillRect(renderer, at, colours::kButtonFace);
                ink = colours::kBlack;
            }
            if (cell.bold)
                ink = colours::kWhite;
            std::string glyph;
            dos::appendUtf8(glyph, cell.ch);
            texts.drawUtf8(glyph, at.x, at.y, ink, at);
        }
    if (!c.ended() && vt.cursorVisible())
        fillRect(renderer,
                 PixelRect{g.screen.x + vt.cursorCol() * g.cellWidth,
                           g.screen.y + (vt.cursorRow() + 1) * g.cellHeight - 2, g.cellWidth, 2},
                 colours::kWhite);
    const PixelRect foot{g.screen.x, g.screen.y + g.screen.h + kPadding, g.screen.w, g.cellHeight};
    texts.draw(consoleFootText(c), foot.x, foot.y, colours::kBlack, foot);
}

}  // namespace tz::gui
