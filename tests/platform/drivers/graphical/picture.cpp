#include "picture.h"

#include <SDL.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace tz::test {

// The pointer goes into `controls`, so it holds only while the layout lives and that vector is
// unchanged. Null means no such id.
const LayoutControl* Layout::find(int id) const {
    for (const auto& c : controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Compares the whole text exactly; of several controls with the same text the first in the file
// wins.
const LayoutControl* Layout::findText(const std::string& text) const {
    for (const auto& c : controls)
        if (c.text == text)
            return &c;
    return nullptr;
}

namespace {

// A quoted field as the layout writes it: backslash before a quote or backslash, \t for a tab.
bool readQuoted(std::istream& in, std::string* out) {
    out->clear();
    in >> std::ws;
    if (in.get() != '"')
        return false;
    // `c` is an int so that EOF stays distinct from every character.
    for (int c; (c = in.get()) != EOF;) {
        if (c == '"')
            return true;
        if (c == '\\') {
            const int next = in.get();
            *out += next == 't' ? '\t' : static_cast<char>(next);
            continue;
        }
        *out += static_cast<char>(c);
    }
    // The input ended before the closing quote: a failure, though `out` may hold part of the text.
    return false;
}

}  // namespace

std::optional<Layout> parseLayout(const std::string& text) {
    std::istringstream lines(text);
    std::optional<Layout> layout;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "window") {
            Layout l;
            std::string handle, at, size, client, base;
            in >> handle;
            l.handle = static_cast<unsigned>(std::stoul(handle, nullptr, 16));
            if (!readQuoted(in, &l.caption))
                return std::nullopt;
            in >> at >> l.screenX >> l.screenY >> size >> l.width >> l.height >> client >> l.client.x >> l.client.y >>
                l.client.w >> l.client.h >> base >> l.baseX >> l.baseY;
            for (std::string flag; in >> flag;) {
                l.active = l.active || flag == "active";
                l.keyboard = l.keyboard || flag == "keyboard";
                l.systemMenu = l.systemMenu || flag == "sysmenu";
            }
            layout = l;
        } else if (word == "control" && layout) {
            LayoutControl c;
            in >> c.id >> c.part >> c.rect.x >> c.rect.y >> c.rect.w >> c.rect.h;
            if (!readQuoted(in, &c.text))
                return std::nullopt;
            for (std::string flag; in >> flag;) {
                c.focused = c.focused || flag == "focused";
                c.checked = c.checked || flag == "checked";
                if (flag == "top")
                    in >> c.top;
                else if (flag == "caret")
                    in >> c.caret;
                else if (flag == "stops")
                    for (int stop; in >> stop;) c.stops.push_back(stop);
            }
            layout->controls.push_back(c);
        } else if (word == "row" && layout && !layout->controls.empty()) {
            std::string rowText;
            const auto quote = line.find('"');
            std::istringstream rest(quote == std::string::npos ? "" : line.substr(quote));
            if (readQuoted(rest, &rowText)) {
                layout->controls.back().rows.push_back(rowText);
                layout->controls.back().selected.push_back(line.substr(0, quote).find(" selected") !=
                                                           std::string::npos);
            }
        }
    }
    return layout;
}

std::optional<Picture> Picture::load(const std::filesystem::path& bmp) {
    SDL_Surface* loaded = SDL_LoadBMP(bmp.c_str());
    if (!loaded)
        return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s)
        return std::nullopt;
    Picture p;
    p.width_ = s->w;
    p.height_ = s->h;
    p.pixels_.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const std::uint32_t v = row[x];
            p.pixels_[static_cast<std::size_t>(y * s->w + x)] = Rgb{
                static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
        }
    }
    SDL_FreeSurface(s);
    return p;
}

Rgb Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Rgb{1, 2, 3};  // off the picture: no colour the driver draws
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

int Picture::countOther(const Box& box, Rgb background, Rgb alsoBackground) const {
    int n = 0;
    // Clipping keeps at() from returning its off-picture colour, which would count as foreign. A
    // box at x = -5 with width 10 covers columns 0 to 4.
    for (int y = std::max(0, box.y); y < std::min(height_, box.y + box.h); ++y)
        for (int x = std::max(0, box.x); x < std::min(width_, box.x + box.w); ++x) {
            const Rgb c = at(x, y);
            if (!(c == background) && !(c == alsoBackground))
                ++n;
        }
    return n;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tz::test
