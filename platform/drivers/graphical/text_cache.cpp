/*
 * Draws lines of text from textures kept in a map by text and colour. A draw converts the text to
 * UTF-8, finds or makes its texture and copies the part inside the clip rectangle. The textures
 * belong to the renderer, so the cache must be destroyed while the renderer still exists.
 */
#include "drivers/graphical/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace tz::gui {

namespace {
constexpr std::size_t kMaxCachedTexts = 4096;
}

// Rectangles that do not meet give a width or height of 0, not a negative one.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

struct TextCache::Texture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    ~Texture() {
        if (texture)
            SDL_DestroyTexture(texture);
    }
};

TextCache::TextCache(SDL_Renderer* renderer, const Font& font) : renderer_(renderer), font_(font) {}

// Defined here because unique_ptr needs the complete Texture to delete it.
TextCache::~TextCache() = default;

int TextCache::draw(const std::string& cp1252, int x, int y, Colour c, const PixelRect& clip) {
    return cp1252.empty() ? 0 : drawUtf8(displayText(cp1252), x, y, c, clip);
}

int TextCache::drawUtf8(const std::string& utf8, int x, int y, Colour c, const PixelRect& clip) {
    if (utf8.empty())
        return 0;
    auto key = std::make_pair(utf8, c);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (texts_.size() >= kMaxCachedTexts)
            texts_.clear();
        auto t = std::make_unique<Texture>();
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font_.handle(), utf8.c_str(), SDL_Color{c.r, c.g, c.b, 255})) {
            t->texture = SDL_CreateTextureFromSurface(renderer_, s);
            t->w = s->w;
            t->h = s->h;
            SDL_FreeSurface(s);
        }
        // The entry is stored even when no texture could be made, so a failing text is not
        // rendered again at each draw.
        it = texts_.emplace(std::move(key), std::move(t)).first;
    }
    const Texture& t = *it->second;
    if (!t.texture)
        return 0;
    const PixelRect where = intersect(PixelRect{x, y, t.w, t.h}, clip);
    if (where.w > 0 && where.h > 0) {
        // With x at 10 and a clip that starts at 14, src.x is 4: the hidden part is skipped, not
        // squeezed.
        const SDL_Rect src{where.x - x, where.y - y, where.w, where.h};
        const SDL_Rect dst{where.x, where.y, where.w, where.h};
        SDL_RenderCopy(renderer_, t.texture, &src, &dst);
    }
    // The full width, even when the clip hides some of the text.
    return t.w;
}

}  // namespace tz::gui
