/*
 * Chooses which part of a screen too large for the terminal is shown, and words the line that says
 * so. placeView settles the size of the view, then lets follow place each axis on its own. Nothing
 * is kept here: the caller hands the previous view back in, and it moves only as far as needed.
 */
#include "drivers/terminal/viewport.h"

#include <algorithm>

namespace tz::term {

namespace {

// One axis: the start of a window of `size` over `total` cells that shows [at, at + length).
int follow(int start, int size, int total, int at, int length) {
    if (length > 0) {
        // With start 0, size 80 and total 100, a control at 85 of length 10 ends at 95, so start
        // becomes 15.
        if (at + std::min(length, size) > start + size)
            start = at + std::min(length, size) - size;
        if (at < start)
            start = at;
    }
    // An axis that fits whole has no room to move and stays at 0.
    return std::clamp(start, 0, std::max(0, total - size));
}

}  // namespace

View placeView(int termW, int termH, int screenW, int screenH, std::optional<Rect> keep, View previous) {
    View v;
    termW = std::max(1, termW);
    termH = std::max(1, termH);
    if (screenW <= termW && screenH <= termH) {
        v.width = termW;
        v.height = termH;
        return v;
    }
    v.clipped = true;
    v.width = termW;
    v.height = std::max(1, termH - 1);
    // With nothing to keep, the zero lengths make follow only clamp the old position.
    const Rect k = keep.value_or(Rect{previous.x, previous.y, 0, 0});
    v.x = follow(previous.x, v.width, screenW, k.x, k.w);
    v.y = follow(previous.y, v.height, screenH, k.y, k.h);
    return v;
}

std::string clippedNotice(int termW, int termH, int screenW, int screenH, const View& view) {
    const std::string term = std::to_string(termW) + "x" + std::to_string(termH);
    const std::string need = std::to_string(screenW) + "x" + std::to_string(screenH);
    const std::string at = std::to_string(view.x + 1) + ", row " + std::to_string(view.y + 1);
    // The longest that fits: a narrow terminal gets a shorter form, never a cut one.
    const std::string forms[] = {
        "Terminal " + term + " too small for " + need + ": the view follows the focus (column " + at + ")",
        "Terminal " + term + " too small for " + need + ": the view follows the focus",
        "Terminal " + term + " too small for " + need + ", view at column " + at,
        "Terminal " + term + " too small for " + need,
        term + " too small for " + need,
        "Too small: " + need,
        "Too small",
    };
    for (const std::string& f : forms)
        if (static_cast<int>(f.size()) <= termW)
            return f;
    // Reached below nine columns, where even the shortest form is cut.
    return forms[std::size(forms) - 1].substr(0, static_cast<std::size_t>(std::max(0, termW)));
}

}  // namespace tz::term
