#include "drivers/graphical/painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace tz::gui {

namespace {

constexpr int kModalBorder = 4;  // black, two of the border colour, black
constexpr int kThinBorder = 1;
constexpr int kCaptionPadding = 4;
constexpr int kColumnGap = 3;       // pixels kept blank before a list's next column
constexpr int kListTextIndent = 2;  // a list row's text from the list's inner edge

PixelRect inset(const PixelRect& r, int by) {
    return PixelRect{r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by};
}

SDL_Rect sdl(const PixelRect& r) {
    return SDL_Rect{r.x, r.y, r.w, r.h};
}

// The pixels of a tab stop in a list box row.
int nextTabStop(const std::vector<int>& stops, int px, BaseUnits base) {
    // The first stop beyond px wins, so the stops need to be in ascending order.
    for (int stop : stops) {
        const int at = unitsToPixels(UnitRect{stop, 0, 0, 0}, base).x;
        if (at > px)
            return at;
    }
    // Past the last stop, tabs go on at even steps from it. With every at 56 pixels, from at 40
    // and px at 100, 60 / 56 + 1 is 2 steps, which gives 152.
    const int every = unitsToPixels(UnitRect{32, 0, 0, 0}, base).x;
    const int from = stops.empty() ? 0 : unitsToPixels(UnitRect{stops.back(), 0, 0, 0}, base).x;
    // The result lies beyond px even when the step rounds to nothing, so text after a tab moves
    // on.
    return every > 0 ? from + ((px - from) / every + 1) * every : px + 1;
}

}  // namespace

// The client area keeps its full size and the frame is added round it. A modal window with a
// caption, a base height of 16 and a client of 400 by 272 gets its client at 4, 24 and is 408 by
// 300 in all.
FrameGeometry frameOf(const SceneWindow& window, BaseUnits base) {
    FrameGeometry g;
    g.border = window.frame == FrameKind::Modal ? kModalBorder : window.frame == FrameKind::Thin ? kThinBorder : 0;
    g.captionHeight = window.captionBar ? base.y + kCaptionPadding : 0;
    const PixelRect size = unitsToPixels(UnitRect{0, 0, window.units.w, window.units.h}, base);
    // The line under the caption bar belongs to the bar.
    g.client = PixelRect{g.border, g.border + g.captionHeight, size.w, size.h};
    g.width = size.w + 2 * g.border;
    g.height = size.h + 2 * g.border + g.captionHeight;
    return g;
}

// Control units count from the client area's corner; the result counts from the window's.
PixelRect controlRect(const SceneControl& control, const FrameGeometry& frame, BaseUnits base) {
    PixelRect r = unitsToPixels(control.units, base);
    r.x += frame.client.x;
    r.y += frame.client.y;
    return r;
}

int scrollBarWidth(BaseUnits base) {
    return std::max(8, base.y);
}

int listColumnX(const SceneControl& list, const PixelRect& r, int units, BaseUnits base) {
    return r.x + (list.border ? 1 : 0) + kListTextIndent + unitsToPixels(UnitRect{units, 0, 0, 0}, base).x;
}

Painter::Painter(SDL_Renderer* renderer, const Font& font) : renderer_(renderer), font_(font), texts_(renderer, font) {}

Painter::~Painter() = default;

void Painter::colour(Colour c) {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
}

// Empty rectangles are dropped here, so callers can pass the result of an inset or an intersection
// unchecked.
void Painter::fill(const PixelRect& r, Colour c) {
    if (r.w <= 0 || r.h <= 0)
        return;
    colour(c);
    const SDL_Rect s = sdl(r);
    SDL_RenderFillRect(renderer_, &s);
}

void Painter::outline(const PixelRect& r, Colour c) {
    if (r.w <= 0 || r.h <= 0)
        return;
    colour(c);
    const SDL_Rect s = sdl(r);
    SDL_RenderDrawRect(renderer_, &s);
}

// Both end points are drawn, so a line across a rectangle runs to x + w - 1.
void Painter::hline(int x0, int x1, int y, Colour c) {
    colour(c);
    SDL_RenderDrawLine(renderer_, x0, y, x1, y);
}

void Painter::vline(int x, int y0, int y1, Colour c) {
    colour(c);
    SDL_RenderDrawLine(renderer_, x, y0, x, y1);
}

void Painter::dottedRect(const PixelRect& r, Colour c) {
    if (r.w <= 0 || r.h <= 0)
        return;
    colour(c);
    std::vector<SDL_Point> dots;
    // Every second pixel is dotted: from 10 with a width of 5, at 10, 12 and 14. The points are
    // gathered first so that one SDL call draws them all.
    for (int x = r.x; x < r.x + r.w; x += 2) {
        dots.push_back({x, r.y});
        dots.push_back({x, r.y + r.h - 1});
    }
    for (int y = r.y; y < r.y + r.h; y += 2) {
        dots.push_back({r.x, y});
        dots.push_back({r.x + r.w - 1, y});
    }
    SDL_RenderDrawPoints(renderer_, dots.data(), static_cast<int>(dots.size()));
}

// Draws the text and underlines its mnemonic, a byte index into it; an index outside the text
// gives no underline. The returned rectangle is what callers put the focus dots round, and its
// height is a full line.
PixelRect Painter::label(const SceneControl& control, int x, int y, Colour c, const PixelRect& clip) {
    const std::string& shown = control.text;
    const int w = text(shown, x, y, c, clip);
    if (control.mnemonic >= 0 && control.mnemonic < static_cast<int>(shown.size())) {
        const auto at = static_cast<std::size_t>(control.mnemonic);
        // For the text Exit with mnemonic 1, the line starts after the width of E and is as wide
        // as the x, one pixel below the baseline.
        const int ux = x + font_.width(std::string_view(shown).substr(0, at));
        const int uw = font_.width(std::string_view(shown).substr(at, 1));
        const PixelRect line = intersect(PixelRect{ux, y + font_.ascent() + 1, uw, 1}, clip);
        fill(line, c);
    }
    return PixelRect{x, y, w, font_.lineHeight()};
}

void Painter::paint(const SceneWindow& w) {
    const BaseUnits base = font_.baseUnits();
    const FrameGeometry g = frameOf(w, base);
    // A clip left on the renderer would cut off the background and the frame.
    SDL_RenderSetClipRect(renderer_, nullptr);
    fill(PixelRect{0, 0, g.width, g.height}, colours::kDialog);
    paintFrame(w, g);
    for (const SceneControl& c : w.controls) {
        const PixelRect r = controlRect(c, g, base);
        // A control is cut to the client area so that it can't draw over the frame; one that lies
        // wholly outside is skipped.
        const SDL_Rect clip = sdl(intersect(r, g.client));
        if (clip.w <= 0 || clip.h <= 0)
            continue;
        SDL_RenderSetClipRect(renderer_, &clip);
        paintControl(c, r);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Painter::paintFrame(const SceneWindow& w, const FrameGeometry& g) {
    const PixelRect all{0, 0, g.width, g.height};
    if (g.border > 0)
        outline(all, colours::kBlack);
    if (w.frame == FrameKind::Modal) {
        for (int i = 1; i < g.border - 1; ++i) outline(inset(all, i), colours::kActiveBorder);
        outline(inset(all, g.border - 1), colours::kBlack);
    }
    if (g.captionHeight > 0) {
        const PixelRect bar{g.border, g.border, g.width - 2 * g.border, g.captionHeight - 1};
        const Colour back = w.active ? colours::kActiveCaption : colours::kInactiveCaption;
        const Colour fore = w.active ? colours::kCaptionText : colours::kBlack;
        fill(bar, back);
        hline(bar.x, bar.x + bar.w - 1, bar.y + bar.h, colours::kBlack);
        // The system menu box at the left of the bar, for a window that has the menu.
        const int box = w.systemMenu ? bar.h : 0;
        if (w.systemMenu) {
            fill(PixelRect{bar.x, bar.y, box, box}, colours::kButtonFace);
            vline(bar.x + box, bar.y, bar.y + bar.h - 1, colours::kBlack);
            fill(PixelRect{bar.x + box / 4, bar.y + box / 2 - 1, box / 2, 3}, colours::kWhite);
            outline(PixelRect{bar.x + box / 4, bar.y + box / 2 - 1, box / 2, 3}, colours::kBlack);
        }
        const int tw = font_.width(w.caption);
        const int tx = bar.x + box + std::max(2, (bar.w - box - tw) / 2);
        text(w.caption, tx, bar.y + (bar.h - font_.lineHeight()) / 2, fore, bar);
    }
}

void Painter::paintControl(const SceneControl& c, const PixelRect& r) {
    switch (c.part) {
        case LookKind::PushButton:
        case LookKind::DefaultPushButton:
            paintPushButton(c, r);
            break;
        case LookKind::CheckBox:
            paintCheck(c, r, false);
            break;
        case LookKind::RadioButton:
            paintCheck(c, r, true);
            break;
        case LookKind::GroupBox:
            paintGroupBox(c, r);
            break;
        case LookKind::StaticText:
            paintText(c, r);
            break;
        case LookKind::BlackRect:
            fill(r, colours::kBlack);
            break;
        case LookKind::EditField:
            paintEdit(c, r);
            break;
        case LookKind::ListBox:
            paintList(c, r);
            break;
        case LookKind::Frame:
        case LookKind::Plain:
            break;  // the window's own entry: its frame is drawn with the window
    }
}

void Painter::paintPushButton(const SceneControl& c, const PixelRect& r) {
    // A black frame with its corners cut, a heavier one for the default button; the face with
    // a shadow along its bottom and right.
    const bool heavy = c.part == LookKind::DefaultPushButton;
    // The last pixels inside the button, as the lines include both ends.
    const int x0 = r.x, y0 = r.y, x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    const int frame = heavy ? 2 : 1;
    // The face and the lines below leave the four corner pixels alone, so the background already
    // painted shows there and the corners look cut.
    fill(inset(r, 1), colours::kButtonFace);
    for (int i = 0; i < frame; ++i) {
        hline(x0 + 1, x1 - 1, y0 + i, colours::kBlack);
        hline(x0 + 1, x1 - 1, y1 - i, colours::kBlack);
        vline(x0 + i, y0 + 1, y1 - 1, colours::kBlack);
        vline(x1 - i, y0 + 1, y1 - 1, colours::kBlack);
    }
    const PixelRect face = inset(r, frame);
    hline(face.x, face.x + face.w - 1, face.y, colours::kWhite);
    vline(face.x, face.y, face.y + face.h - 1, colours::kWhite);
    // Drawn after the white edges, so the shadow takes the two corners that they share.
    hline(face.x, face.x + face.w - 1, face.y + face.h - 1, colours::kButtonShadow);
    vline(face.x + face.w - 1, face.y, face.y + face.h - 1, colours::kButtonShadow);
    // A face of four pixels or less has no room for a second line of shadow.
    if (face.h > 4) {
        hline(face.x + 1, face.x + face.w - 2, face.y + face.h - 2, colours::kButtonShadow);
        vline(face.x + face.w - 2, face.y + 1, face.y + face.h - 2, colours::kButtonShadow);
    }
    const int tw = font_.width(c.text);
    // A text wider than the button gets a start left of it and is clipped evenly on both sides.
    const int tx = r.x + (r.w - tw) / 2, ty = r.y + (r.h - font_.lineHeight()) / 2;
    const PixelRect inner = inset(face, 1);
    const PixelRect at = label(c, tx, ty, c.enabled ? colours::kBlack : colours::kGrayText, inner);
    // The dots stand two pixels clear of the text at the sides, but are cut to inner so that they
    // stay off the outermost edge lines.
    if (c.focused && !c.text.empty())
        dottedRect(intersect(PixelRect{at.x - 2, at.y, at.w + 4, at.h}, inner));
}

void Painter::paintCheck(const SceneControl& c, const PixelRect& r, bool radio) {
    // A line height of 16 gives a box of 13. The box is at least 8, unless the control itself is
    // lower.
    const int box = std::min(std::max(8, font_.lineHeight() - 3), r.h);
    const int bx = r.x, by = r.y + (r.h - box) / 2;
    const PixelRect square{bx, by, box, box};
    if (radio) {
        // A circle, and a dot in it when checked.
        const float rad = static_cast<float>(box) / 2.0f;
        // The half pixel puts the centre on pixel centres: a box of 13 has its centre at pixel 6,
        // one of 12 between pixels 5 and 6.
        const float cx = static_cast<float>(bx) + rad - 0.5f, cy = static_cast<float>(by) + rad - 0.5f;
        std::vector<SDL_Point> ring, dot;
        for (int y = 0; y < box; ++y)
            for (int x = 0; x < box; ++x) {
                const float dx = static_cast<float>(bx + x) - cx, dy = static_cast<float>(by + y) - cy;
                // Squared distances are compared with squared radii, which saves the root. The
                // ring is about 1.2 pixels thick; for a box of 13 the dot's radius is 6.5 / 2.2,
                // nearly 3. The space between keeps the background.
                const float d = dx * dx + dy * dy;
                if (d <= rad * rad && d >= (rad - 1.2f) * (rad - 1.2f))
                    ring.push_back({bx + x, by + y});
                else if (c.checked && d <= (rad / 2.2f) * (rad / 2.2f))
                    dot.push_back({bx + x, by + y});
            }
        colour(colours::kBlack);
        SDL_RenderDrawPoints(renderer_, ring.data(), static_cast<int>(ring.size()));
        SDL_RenderDrawPoints(renderer_, dot.data(), static_cast<int>(dot.size()));
    } else {
        fill(square, colours::kWhite);
        outline(square, colours::kBlack);
        if (c.checked) {
            colour(colours::kBlack);
            SDL_RenderDrawLine(renderer_, bx, by, bx + box - 1, by + box - 1);
            SDL_RenderDrawLine(renderer_, bx, by + box - 1, bx + box - 1, by);
        }
    }
    const int tx = bx + box + std::max(3, font_.baseUnits().x / 2);
    const int ty = r.y + (r.h - font_.lineHeight()) / 2;
    const PixelRect at = label(c, tx, ty, c.enabled ? colours::kBlack : colours::kGrayText, r);
    if (c.focused && !c.text.empty())
        dottedRect(intersect(PixelRect{at.x - 1, at.y, at.w + 2, at.h}, r));
}

void Painter::paintGroupBox(const SceneControl& c, const PixelRect& r) {
    // The frame's top runs through the middle of the caption, which is drawn over it.
    const int top = r.y + font_.lineHeight() / 2;
    // With a line height of 16 the frame starts 8 pixels down and is 8 pixels lower, so its bottom
    // stays on the control's edge.
    outline(PixelRect{r.x, top, r.w, r.h - (top - r.y)}, colours::kBlack);
    if (c.text.empty())
        return;
    const int tx = r.x + font_.baseUnits().x;
    const int tw = font_.width(c.text);
    // Wipes out the frame's top line behind the caption, with two pixels to spare on either side.
    fill(PixelRect{tx - 2, r.y, tw + 4, font_.lineHeight()}, colours::kDialog);
    label(c, tx, r.y, c.enabled ? colours::kBlack : colours::kGrayText, r);
}

void Painter::paintText(const SceneControl& c, const PixelRect& r) {
    const int tw = font_.width(c.text);
    int x = r.x;
    // A text wider than the control gets a negative offset: centred text then loses both ends to
    // the clip, right-aligned text its beginning.
    if (c.align == TextAlign::Center)
        x += (r.w - tw) / 2;
    else if (c.align == TextAlign::Right)
        x += r.w - tw;
    label(c, x, r.y, c.enabled ? colours::kBlack : colours::kGrayText, r);
}

void Painter::paintEdit(const SceneControl& c, const PixelRect& r) {
    fill(r, colours::kWhite);
    if (c.border)
        outline(r, colours::kBlack);
    const PixelRect inner = inset(r, c.border ? 2 : 0);
    const std::string& shown = c.text;
    const auto clampIndex = [&](int i) {
        return static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(shown.size())));
    };
    const std::size_t caret = clampIndex(c.caret);
    // Scrolled so that the caret stays in view.
    int scroll = 0;
    const int caretX = font_.width(std::string_view(shown).substr(0, caret));
    if (caretX > inner.w - 2)
        scroll = caretX - inner.w + 2;
    const int ty = inner.y + (inner.h - font_.lineHeight()) / 2;
    const Colour fore = c.enabled ? colours::kBlack : colours::kGrayText;
    text(shown, inner.x - scroll, ty, fore, inner);
    const std::size_t a = clampIndex(std::min(c.selStart, c.selEnd)), b = clampIndex(std::max(c.selStart, c.selEnd));
    if (c.focused && a < b) {
        const int sx = inner.x - scroll + font_.width(std::string_view(shown).substr(0, a));
        const std::string part = shown.substr(a, b - a);
        const PixelRect sel = intersect(PixelRect{sx, ty, font_.width(part), font_.lineHeight()}, inner);
        fill(sel, colours::kHighlight);
        text(part, sx, ty, colours::kHighlightText, sel);
    }
    if (c.focused) {
        const int x = inner.x - scroll + caretX;
        const PixelRect bar = intersect(PixelRect{x, ty, 1, font_.lineHeight()}, inner);
        fill(bar, colours::kBlack);
    }
}

void Painter::paintList(const SceneControl& c, const PixelRect& r) {
    const BaseUnits base = font_.baseUnits();
    fill(r, colours::kWhite);
    if (c.border)
        outline(r, colours::kBlack);
    PixelRect inner = inset(r, c.border ? 1 : 0);
    if (c.scrollBar) {
        const int sw = scrollBarWidth(base);
        // Its frame lies on the list's own at the top, right and bottom.
        paintScrollBar(c, PixelRect{r.x + r.w - sw, r.y, sw, r.h});
        inner.w = r.x + r.w - sw - inner.x;
    }
    const int rowHeight = unitsToPixels(UnitRect{0, 0, 0, kListRowUnits}, base).h;
    const Colour fore = c.enabled ? colours::kBlack : colours::kGrayText;
    for (int i = c.top, y = inner.y; i < static_cast<int>(c.rows.size()) && y < inner.y + inner.h;
         ++i, y += rowHeight) {
        const ListRow& row = c.rows[static_cast<std::size_t>(i)];
        const PixelRect line = intersect(PixelRect{inner.x, y, inner.w, rowHeight}, inner);
        if (row.selected)
            fill(line, colours::kHighlight);
        const Colour ink = row.selected ? colours::kHighlightText : fore;
        // Tabs move to the list's stops; a column ends a gap before the next one's stop, so that
        // a long name never runs into what follows it.
        // An item shown as the host names it is drawn from its UTF-8 text.
        const std::string shown = row.shown.empty() ? displayText(row.text) : row.shown;
        int x = kListTextIndent;
        std::size_t from = 0;
        for (std::size_t tab; from <= shown.size(); from = tab + 1) {
            tab = shown.find('\t', from);
            const std::string part = shown.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
            if (tab == std::string::npos) {
                texts_.drawUtf8(part, inner.x + x, y, ink, line);
                break;
            }
            const int stop = nextTabStop(c.tabStops, x - kListTextIndent, base) + kListTextIndent;
            const int room = std::max(0, stop - x - kColumnGap);
            texts_.drawUtf8(part, inner.x + x, y, ink, intersect(PixelRect{inner.x + x, y, room, rowHeight}, line));
            x = stop;
        }
        if (c.focused && i == c.caretRow)
            dottedRect(line, row.selected ? colours::kHighlightText : colours::kBlack);
    }
    if (c.focused && (c.caretRow < 0 || c.rows.empty()))
        dottedRect(PixelRect{inner.x, inner.y, inner.w, rowHeight});
}

void Painter::paintScrollBar(const SceneControl& c, const PixelRect& r) {
    // Arrows at both ends, the track between them, and the thumb where the top row stands.
    fill(r, colours::kScrollTrack);
    outline(r, colours::kBlack);
    // The arrow boxes are square until the bar is too short for two of them; then each takes half
    // the height.
    const int arrow = std::min(r.w, r.h / 2);
    const PixelRect up{r.x, r.y, r.w, arrow}, down{r.x, r.y + r.h - arrow, r.w, arrow};
    for (const PixelRect& box : {up, down}) {
        fill(inset(box, 1), colours::kButtonFace);
        outline(box, colours::kBlack);
    }
    colour(colours::kBlack);
    const int mid = r.x + r.w / 2, half = std::max(1, r.w / 4);
    // The lines grow by a pixel at each end per step, so they fill a triangle: its tip is at the
    // top in the upper box and at the bottom in the lower one.
    for (int i = 0; i <= half; ++i) {
        SDL_RenderDrawLine(renderer_, mid - i, up.y + arrow / 3 + i, mid + i, up.y + arrow / 3 + i);
        SDL_RenderDrawLine(renderer_, mid - i, down.y + down.h - 1 - arrow / 3 - i, mid + i,
                           down.y + down.h - 1 - arrow / 3 - i);
    }
    const int track = r.h - 2 * arrow;
    const int rows = static_cast<int>(c.rows.size());
    // No thumb when the track has no room for it to move, or with one row or none; the second test
    // also keeps the division below from dividing by zero.
    if (track <= arrow || rows <= 1)
        return;
    // The thumb is as high as an arrow box, so it moves over track - arrow pixels. For a height of
    // 100, arrows of 16, 11 rows and top row 5, it stands 16 + 52 * 5 / 10 = 42 pixels down.
    // Multiplying first keeps the integer division from losing the fraction.
    const int thumbY = r.y + arrow + (track - arrow) * std::clamp(c.top, 0, rows - 1) / (rows - 1);
    const PixelRect thumb{r.x, thumbY, r.w, arrow};
    fill(inset(thumb, 1), colours::kButtonFace);
    outline(thumb, colours::kBlack);
}

}  // namespace tz::gui
