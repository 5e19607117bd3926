#include "drivers/terminal/curses_screen.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include <ncurses.h>

namespace tz::term {

namespace {

struct Colours {
    short fg, bg;
};

// Colour pair of each palette entry: dialogs light, the desktop and programs in the terminal's own
// colours. Focused cells are also reversed: black on white turns to white on black.
Colours coloursOf(Palette p, bool defaults) {
    const short deflt = defaults ? -1 : COLOR_BLACK;
    const short defltFg = defaults ? -1 : COLOR_WHITE;
    switch (p) {
        case Palette::Desktop:
            return {defltFg, deflt};
        case Palette::Normal:
            return {COLOR_BLACK, COLOR_WHITE};
        case Palette::Frame:
            return {COLOR_BLUE, COLOR_WHITE};
        case Palette::Caption:
            return {COLOR_WHITE, COLOR_BLUE};
        case Palette::Focused:
            return {COLOR_BLACK, COLOR_WHITE};
        case Palette::Selected:
            return {COLOR_WHITE, COLOR_BLUE};
        case Palette::Field:
            return {COLOR_BLACK, COLOR_CYAN};
        case Palette::Button:
            return {COLOR_BLACK, COLOR_CYAN};
        case Palette::Line:
            return {COLOR_BLUE, COLOR_WHITE};
        case Palette::Program:
            return {defltFg, deflt};
    }
    return {COLOR_WHITE, COLOR_BLACK};
}

chtype glyphChar(Glyph g) {
    switch (g) {
        case Glyph::HLine:
            return ACS_HLINE;
        case Glyph::VLine:
            return ACS_VLINE;
        case Glyph::UpperLeft:
            return ACS_ULCORNER;
        case Glyph::UpperRight:
            return ACS_URCORNER;
        case Glyph::LowerLeft:
            return ACS_LLCORNER;
        case Glyph::LowerRight:
            return ACS_LRCORNER;
        case Glyph::LeftTee:
            return ACS_LTEE;
        case Glyph::RightTee:
            return ACS_RTEE;
        case Glyph::TopTee:
            return ACS_TTEE;
        case Glyph::BottomTee:
            return ACS_BTEE;
        case Glyph::Cross:
            return ACS_PLUS;
        case Glyph::Block:
        case Glyph::None:
            break;
    }
    return ' ';
}

}  // namespace

CursesScreen::~CursesScreen() {
    end();
}

bool CursesScreen::begin(std::string* error) {
    if (active_)
        return true;
    // Must precede newterm, since ncurses takes the character encoding from the locale. Setting
    // LC_CTYPE alone leaves number formats as they were.
    std::setlocale(LC_CTYPE, "");
    unicode_ = MB_CUR_MAX > 1;
    if (!std::getenv("TERM")) {
        *error = "TERM is not set";
        return false;
    }
    // Unlike initscr, which ends the process on an unknown terminal, newterm returns null, so the
    // failure can be reported.
    SCREEN* s = newterm(nullptr, stdout, stdin);
    if (!s) {
        *error = std::string("the terminal type \"") + std::getenv("TERM") + "\" is not known to ncurses";
        return false;
    }
    screen_ = s;
    set_term(s);
    // Ctrl+C and the like arrive as bytes instead of raising signals.
    raw();
    noecho();
    // Keeps Return as 0x0D, which the input decoder reads as VK_RETURN; translated to 0x0A it
    // would be read as Ctrl+J.
    nonl();
    // ncurses is not to interpret escape sequences, as the driver has its own decoder for them.
    keypad(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    curs_set(0);
    colours_ = has_colors();
    if (colours_) {
        // Has to run before the default colours are asked for and before init_pair.
        start_color();
        const bool defaults = use_default_colors() == OK;
        for (int i = 0; i < kPaletteCount; ++i) {
            Colours c = coloursOf(static_cast<Palette>(i), defaults);
            // Pair 0 is ncurses' own default, so palette entry i uses pair i + 1; put() adds the
            // same 1.
            init_pair(static_cast<short>(i + 1), c.fg, c.bg);
        }
    }
    active_ = true;
    return true;
}

// May be called again, or without begin(), as the destructor does. The cursor is made visible
// before endwin, and the SCREEN is freed after it.
void CursesScreen::end() {
    if (!active_)
        return;
    curs_set(1);
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
    active_ = false;
}

int CursesScreen::width() const {
    return active_ ? COLS : 0;
}
int CursesScreen::height() const {
    return active_ ? LINES : 0;
}

void CursesScreen::resize(int width, int height) {
    // resizeterm takes lines first, then columns.
    if (active_ && width > 0 && height > 0)
        resizeterm(height, width);
}

void CursesScreen::clear() {
    // erase blanks the picture in memory; ncurses' clear would also force a full repaint at the
    // next refresh and could flicker.
    if (active_)
        erase();
}

namespace {

attr_t attributesOf(const Look& l) {
    attr_t a = A_NORMAL;
    if (l.reverse)
        a |= A_REVERSE;
    if (l.bold)
        a |= A_BOLD;
    if (l.underline)
        a |= A_UNDERLINE;
    if (l.dim)
        a |= A_DIM;
    return a;
}

}  // namespace

void CursesScreen::put(int x, int y, const ScreenCell& cell) {
    // Clips here, so callers may draw over the edges; cells outside are dropped.
    if (!active_ || x < 0 || y < 0 || x >= COLS || y >= LINES)
        return;
    attr_t a = attributesOf(cell.look);
    const short pair = colours_ ? static_cast<short>(static_cast<int>(cell.look.palette) + 1) : 0;
    if (cell.glyph == Glyph::Block) {
        // A block is a blank in reverse video, which needs no special character. A look that is
        // reversed already gives the same block, since the bits are joined with OR.
        mvaddch(y, x, ' ' | a | A_REVERSE | COLOR_PAIR(pair));
        return;
    }
    if (cell.glyph != Glyph::None) {
        mvaddch(y, x, glyphChar(cell.glyph) | a | COLOR_PAIR(pair));
        return;
    }
    // ASCII fits in a chtype together with its attributes; wider characters need the cchar_t form
    // below.
    if (cell.ch < 0x80) {
        mvaddch(y, x, static_cast<chtype>(cell.ch) | a | COLOR_PAIR(pair));
        return;
    }
    // Outside a multibyte locale the character could not be encoded, so '?' takes its cell. The
    // zero ends the string setcchar expects.
    wchar_t wide[2] = {unicode_ ? static_cast<wchar_t>(cell.ch) : L'?', 0};
    cchar_t cc;
    setcchar(&cc, wide, a, pair, nullptr);
    mvadd_wch(y, x, &cc);
}

void CursesScreen::text(int x, int y, std::string_view ascii, int maxWidth, Look look) {
    for (int i = 0; i < maxWidth && i < static_cast<int>(ascii.size()); ++i) {
        ScreenCell c;
        // Through unsigned char, so that a byte from 0x80 up does not turn negative and then into
        // a huge code point.
        c.ch = static_cast<unsigned char>(ascii[static_cast<std::size_t>(i)]);
        c.look = look;
        put(x + i, y, c);
    }
}

// Just remembers the place: each cell drawn moves ncurses' cursor, so a move made now would be
// lost by the time of show().
void CursesScreen::cursor(int x, int y) {
    cursorShown_ = true;
    cursorX_ = x;
    cursorY_ = y;
}

void CursesScreen::hideCursor() {
    cursorShown_ = false;
}

void CursesScreen::show() {
    if (!active_)
        return;
    // A cursor outside the screen, as after a shrink, is hidden instead of moved.
    if (cursorShown_ && cursorX_ >= 0 && cursorY_ >= 0 && cursorX_ < COLS && cursorY_ < LINES) {
        move(cursorY_, cursorX_);
        curs_set(1);
    } else {
        curs_set(0);
    }
    refresh();
}

void CursesScreen::writeRaw(std::string_view bytes) {
    // Empties stdio's buffer first, because write goes around it and would overtake output still
    // waiting there.
    std::fflush(stdout);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace tz::term
