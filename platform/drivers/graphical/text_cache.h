// Lines of text drawn through textures made once per text and colour, so that a frame that
// shows the same texts again costs no glyph rendering.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "drivers/graphical/font.h"

struct SDL_Renderer;

namespace tz::gui {

struct Colour {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
    auto operator<=>(const Colour&) const = default;
};

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, const Font& font);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    const Font& font() const { return font_; }
    // Draws a line of text (old character set) at its top-left corner, clipped to `clip`;
    // returns its width.
    int draw(const std::string& cp1252, int x, int y, Colour c, const PixelRect& clip);
    // The same for a text already in UTF-8.
    int drawUtf8(const std::string& utf8, int x, int y, Colour c, const PixelRect& clip);

private:
    struct Texture;
    SDL_Renderer* renderer_;
    const Font& font_;
    std::map<std::pair<std::string, Colour>, std::unique_ptr<Texture>> texts_;
};

PixelRect intersect(const PixelRect& a, const PixelRect& b);

}  // namespace tz::gui
