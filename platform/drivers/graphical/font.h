// The font the graphical driver draws with, and its base units. The file is fonts-dejavu-core's,
// or else the one fontconfig's fc-match finds (TAZLE_GUI_FONT names one directly).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/graphical/units.h"

typedef struct _TTF_Font TTF_Font;

namespace tz::gui {

enum class FontRole {
    Dialog,  // the dialogs' proportional font (TAZLE_GUI_FONT names a file for it)
    Fixed,   // the fixed-pitch font of program windows (TAZLE_GUI_FIXED_FONT)
};

// The font file to use, or nothing with the reason.
std::optional<std::filesystem::path> findFontFile(FontRole role, std::string* error);

class Font {
public:
    // Nothing, with the reason, when the file cannot be opened as a font.
    static std::optional<Font> open(const std::filesystem::path& file, int pixelHeight, std::string* error);
    ~Font();
    Font(Font&& other) noexcept;
    Font& operator=(Font&& other) noexcept;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    TTF_Font* handle() const { return font_; }
    // The average width of a letter and the height of a line, as the old platform took its
    // dialog base units from the system font.
    BaseUnits baseUnits() const { return base_; }
    int lineHeight() const { return base_.y; }
    int ascent() const;
    // Width in pixels of a text in the old character set.
    int width(std::string_view text) const;
    // How many characters of `text` stand left of pixel `px` (where a click puts the caret).
    int charactersBefore(std::string_view text, int px) const;

private:
    explicit Font(TTF_Font* font);
    TTF_Font* font_ = nullptr;
    BaseUnits base_;
};

// The text in UTF-8 for SDL_ttf.
std::string displayText(std::string_view cp1252);

}  // namespace tz::gui
