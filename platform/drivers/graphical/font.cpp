#include "drivers/graphical/font.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "dos/cp1252.h"

extern char** environ;

namespace tz::gui {

namespace {

struct FontChoice {
    const char* variable;
    const char* pattern;
    std::array<const char*, 2> knownFiles;
};

// A bold sans serif stands for the old platform's system font.
constexpr FontChoice kDialogFont = {
    "TAZLE_GUI_FONT",
    "DejaVu Sans:bold",
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}};
constexpr FontChoice kFixedFont = {"TAZLE_GUI_FIXED_FONT",
                                   "DejaVu Sans Mono",
                                   {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"}};

// What `fc-match -f %{file} PATTERN` prints, or nothing when it cannot be run.
std::optional<std::string> fcMatch(const char* pattern) {
    int fds[2];
    // Both pipe ends close themselves when the child starts its program. The copy made on
    // descriptor 1 lacks that flag and stays open as its output.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // Input and error output go to /dev/null, so that fc-match cannot read from the terminal or
    // write messages on it.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp takes pointers to writable characters, hence these local arrays and the copy of
    // the pattern.
    char program[] = "fc-match";
    char format[] = "-f";
    char field[] = "%{file}";
    std::string p(pattern);
    char* argv[] = {program, format, field, p.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The write end had to be closed here first: a pipe reports its end when no writer is left,
    // and the read below would otherwise wait on our own copy.
    std::string out;
    if (rc == 0) {
        char buffer[512];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0 && out.size() < 4096;)
            out.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child that failed or was killed counts as no answer, even if it printed something.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            out.clear();
    }
    ::close(fds[0]);
    if (out.empty())
        return std::nullopt;
    return out;
}

bool isFontFile(const std::filesystem::path& p) {
    // With an error code the test does not throw; a path that cannot be examined counts as no font
    // file.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::optional<std::filesystem::path> findFontFile(FontRole role, std::string* error) {
    const FontChoice& choice = role == FontRole::Dialog ? kDialogFont : kFixedFont;
    if (const char* given = std::getenv(choice.variable); given && *given) {
        if (isFontFile(given))
            return std::filesystem::path(given);
        *error = std::string(choice.variable) + ": no such file " + given;
        return std::nullopt;
    }
    // The Debian package's file first: asking fontconfig costs a process and its cache at start.
    for (const char* file : choice.knownFiles)
        if (isFontFile(file))
            return std::filesystem::path(file);
    if (auto matched = fcMatch(choice.pattern); matched && isFontFile(*matched))
        return std::filesystem::path(*matched);
    *error = std::string("no font found for ") + choice.pattern +
             " (install fonts-dejavu-core, or name a TrueType file in " + choice.variable + ")";
    return std::nullopt;
}

Font::Font(TTF_Font* font) : font_(font) {
    // The average of the 52 letters, rounded, as the old platform's dialog base unit.
    static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int w = 0, h = 0;
    TTF_SizeUTF8(font_, kLetters.c_str(), &w, &h);
    // Halving w / 26 after adding one rounds the average: 377 pixels give 14, then 15 / 2 = 7, and
    // 390 give 15, then 16 / 2 = 8.
    base_.x = std::max(1, (w / 26 + 1) / 2);
    // At least 1, since consoleCells divides by the line height.
    base_.y = std::max(1, TTF_FontHeight(font_));
}

std::optional<Font> Font::open(const std::filesystem::path& file, int pixelHeight, std::string* error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        *error = std::string("SDL_ttf: ") + TTF_GetError();
        return std::nullopt;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelHeight);
    if (!f) {
        *error = "cannot open the font " + file.string() + ": " + TTF_GetError();
        return std::nullopt;
    }
    // Hinting can change the widths of letters, so it is set before the constructor measures them.
    TTF_SetFontHinting(f, TTF_HINTING_MONO);
    return Font(f);
}

Font::~Font() {
    if (font_)
        TTF_CloseFont(font_);
}

Font::Font(Font&& other) noexcept : font_(other.font_), base_(other.base_) {
    other.font_ = nullptr;
}

Font& Font::operator=(Font&& other) noexcept {
    // Without this test a move onto itself would close the font and lose it.
    if (this != &other) {
        if (font_)
            TTF_CloseFont(font_);
        font_ = other.font_;
        base_ = other.base_;
        other.font_ = nullptr;
    }
    return *this;
}

int Font::ascent() const {
    return TTF_FontAscent(font_);
}

int Font::width(std::string_view text) const {
    if (text.empty())
        return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(font_, displayText(text).c_str(), &w, &h);
    return w;
}

// Widens the prefix one byte, which is one character here, at a time until `px` lies left of the
// next character's middle. With prefix widths 0, 8 and 16, pixel 3 gives 0, pixel 4 gives 1, and
// pixel 12 or beyond gives 2.
int Font::charactersBefore(std::string_view text, int px) const {
    int n = 0;
    while (n < static_cast<int>(text.size())) {
        const int next = width(text.substr(0, static_cast<std::size_t>(n) + 1));
        const int here = width(text.substr(0, static_cast<std::size_t>(n)));
        if (px < (here + next) / 2)
            break;
        ++n;
    }
    return n;
}

std::string displayText(std::string_view cp1252) {
    return dos::cp1252ToUtf8Lossy(cp1252);
}

}  // namespace tz::gui
