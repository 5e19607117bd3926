// What the graphical driver wrote for a window: its picture (BMP) and its layout text, read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tz::test {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

struct LayoutControl {
    int id = 0;
    std::string part;
    Box rect;
    std::string text;
    bool focused = false;
    bool checked = false;
    int top = 0, caret = -1;  // list boxes
    std::vector<int> stops;   // where a list's columns after the first start, in the window's pixels
    std::vector<std::string> rows;
    std::vector<bool> selected;
};

struct Layout {
    unsigned handle = 0;
    std::string caption;
    int screenX = 0, screenY = 0;
    int width = 0, height = 0;
    Box client;
    int baseX = 0, baseY = 0;
    bool active = false;
    bool keyboard = false;    // it has the keyboard
    bool systemMenu = false;  // its caption shows the system menu box
    std::vector<LayoutControl> controls;

    const LayoutControl* find(int id) const;
    const LayoutControl* findText(const std::string& text) const;
};

std::optional<Layout> parseLayout(const std::string& text);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class Picture {
public:
    static std::optional<Picture> load(const std::filesystem::path& bmp);
    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const;
    bool isBlack(int x, int y) const { return at(x, y) == Rgb{0, 0, 0}; }
    // Pixels inside the box (clipped to the picture) that are neither of the two colours.
    int countOther(const Box& box, Rgb background, Rgb alsoBackground) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgb> pixels_;
};

std::string readText(const std::filesystem::path& file);

}  // namespace tz::test
