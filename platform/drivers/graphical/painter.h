// Draws a top-level window of the scene into an SDL renderer in the old platform's look: flat
// frames, a caption bar, push buttons with the default one's heavier border, the dotted focus
// rectangle, check and radio marks, group box captions over their frames, list boxes with their
// selection and scroll bar, a caret in edit fields.
#pragma once

#include <string>

#include "drivers/graphical/font.h"
#include "drivers/graphical/scene.h"
#include "drivers/graphical/text_cache.h"

struct SDL_Renderer;

namespace tz::gui {

namespace colours {
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kDialog{255, 255, 255};  // window and dialog background
constexpr Colour kButtonFace{192, 192, 192};
constexpr Colour kButtonShadow{128, 128, 128};
constexpr Colour kGrayText{128, 128, 128};
constexpr Colour kActiveCaption{0, 0, 128};
constexpr Colour kInactiveCaption{255, 255, 255};
constexpr Colour kCaptionText{255, 255, 255};
constexpr Colour kActiveBorder{192, 192, 192};
constexpr Colour kHighlight{0, 0, 128};
constexpr Colour kHighlightText{255, 255, 255};
constexpr Colour kScrollTrack{192, 192, 192};
constexpr Colour kDesktop{0, 128, 128};
}  // namespace colours

// Where the parts of a window's frame stand, in pixels of the window.
struct FrameGeometry {
    int border = 0;         // each side
    int captionHeight = 0;  // 0: no caption bar
    PixelRect client;       // the client area
    int width = 0, height = 0;
};
FrameGeometry frameOf(const SceneWindow& window, BaseUnits base);
// A control's rectangle in pixels of the window.
PixelRect controlRect(const SceneControl& control, const FrameGeometry& frame, BaseUnits base);
// The width of a list box's scroll bar.
int scrollBarWidth(BaseUnits base);
// Where a list box's column that starts `units` from its rows' text start stands, in pixels of
// the window (`r`: the list's rectangle).
int listColumnX(const SceneControl& list, const PixelRect& r, int units, BaseUnits base);

class Painter {
public:
    Painter(SDL_Renderer* renderer, const Font& font);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void paint(const SceneWindow& window);

private:
    void colour(Colour c);
    void fill(const PixelRect& r, Colour c);
    void outline(const PixelRect& r, Colour c);
    void hline(int x0, int x1, int y, Colour c);
    void vline(int x, int y0, int y1, Colour c);
    // The focus rectangle: every other pixel, in black or (on the highlight) white.
    void dottedRect(const PixelRect& r, Colour c = colours::kBlack);
    int text(const std::string& cp1252, int x, int y, Colour c, const PixelRect& clip) {
        return texts_.draw(cp1252, x, y, c, clip);
    }
    // A control's label with its mnemonic underlined; returns the rectangle the text covers.
    PixelRect label(const SceneControl& control, int x, int y, Colour c, const PixelRect& clip);

    void paintFrame(const SceneWindow& w, const FrameGeometry& g);
    void paintControl(const SceneControl& c, const PixelRect& r);
    void paintPushButton(const SceneControl& c, const PixelRect& r);
    void paintCheck(const SceneControl& c, const PixelRect& r, bool radio);
    void paintGroupBox(const SceneControl& c, const PixelRect& r);
    void paintText(const SceneControl& c, const PixelRect& r);
    void paintEdit(const SceneControl& c, const PixelRect& r);
    void paintList(const SceneControl& c, const PixelRect& r);
    void paintScrollBar(const SceneControl& c, const PixelRect& r);

    SDL_Renderer* renderer_;
    const Font& font_;
    TextCache texts_;
};

}  // namespace tz::gui
