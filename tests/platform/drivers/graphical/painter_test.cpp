// The painter on an offscreen surface: each control's marks of the old look, pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "drivers/graphical/font.h"
#include "drivers/graphical/painter.h"

namespace {

using namespace tz::gui;
using tz::LookKind;

class Painted : public ::testing::Test {
protected:
    void SetUp() override {
        // The fatal assertions keep the test body from running without a font, so the tests can
        // dereference `font` freely.
        std::string why;
        auto file = findFontFile(FontRole::Dialog, &why);
        ASSERT_TRUE(file.has_value()) << why;
        font = Font::open(*file, 13, &why);
        ASSERT_TRUE(font.has_value()) << why;
        base = font->baseUnits();
    }

    // Paints the window with one control on a surface of its size; `at` gets the control's pixels.
    void paint(const SceneControl& control, PixelRect* at = nullptr, bool active = true) {
        window = SceneWindow{};
        window.caption = "Test";
        window.frame = FrameKind::Modal;
        window.active = active;
        window.systemMenu = systemMenu;
        window.units = UnitRect{0, 0, 160, 80};
        window.controls = {control};
        geometry = frameOf(window, base);
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, geometry.width, geometry.height, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_NE(surface, nullptr);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface.get());
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        {
            Painter painter(renderer, *font);
            painter.paint(window);
        }
        SDL_RenderPresent(renderer);
        SDL_DestroyRenderer(renderer);
        if (at)
            *at = controlRect(window.controls.front(), geometry, base);
    }

    Colour pixel(int x, int y) const {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        const Uint32 v = row[x];
        return Colour{static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                      static_cast<unsigned char>(v)};
    }
    int count(const PixelRect& r, Colour c) const {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += pixel(x, y) == c ? 1 : 0;
        return n;
    }

    static SceneControl control(LookKind part, const std::string& text, UnitRect units = {10, 10, 60, 14}) {
        SceneControl c;
        c.part = part;
        c.text = text;
        c.units = units;
        return c;
    }

    std::optional<Font> font;
    BaseUnits base;
    bool systemMenu = false;  // the painted window's style has WS_SYSMENU
    SceneWindow window;
    FrameGeometry geometry;
    // The deleter lets reset() in paint() free the previous picture.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{nullptr, SDL_FreeSurface};
};

TEST_F(Painted, TheDefaultPushButtonHasTheHeavierBorder) {
    PixelRect r;
    paint(control(LookKind::PushButton, "&OK"), &r);
    // Sampled at half height, away from the cut corners: a plain button has one black pixel at its
    // edge, the default one two.
    EXPECT_EQ(pixel(r.x, r.y + r.h / 2), colours::kBlack);
    EXPECT_NE(pixel(r.x + 1, r.y + r.h / 2), colours::kBlack);
    EXPECT_NE(pixel(r.x, r.y), colours::kBlack) << "a push button's corners are cut";
    paint(control(LookKind::DefaultPushButton, "&OK"), &r);
    EXPECT_EQ(pixel(r.x, r.y + r.h / 2), colours::kBlack);
    EXPECT_EQ(pixel(r.x + 1, r.y + r.h / 2), colours::kBlack);
    EXPECT_EQ(pixel(r.x + r.w - 2, r.y + r.h / 2), colours::kBlack);
    EXPECT_EQ(pixel(r.x + r.w / 2, r.y + r.h - 2), colours::kBlack);
}

TEST_F(Painted, TheFocusShowsAsADottedRectangleAroundTheLabel) {
    PixelRect r;
    SceneControl c = control(LookKind::PushButton, "Cancel");
    paint(c, &r);
    // Two pixels are taken off each side so that the border does not enter the count.
    const PixelRect face{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
    // The label itself has black pixels, so the focus is measured as a gain over the unfocused
    // painting.
    const int plain = count(face, colours::kBlack);
    c.focused = true;
    paint(c, &r);
    EXPECT_GT(count(face, colours::kBlack), plain + 10);
    // Dotted: along its top line black and face alternate.
    int y = -1;
    // Finds the topmost row whose black pixels exceed a third of the label's width. A dotted line
    // at least as wide as the label has about half its pixels black and passes; `y` stays -1 if no
    // row does.
    for (int row = face.y; row < face.y + face.h && y < 0; ++row)
        if (count(PixelRect{face.x, row, face.w, 1}, colours::kBlack) > font->width("Cancel") / 3)
            y = row;
    ASSERT_GE(y, 0);
    // Counts the switches between black and other colours. One solid line would give two at most,
    // so more than ten means dots.
    int changes = 0;
    for (int x = face.x + 1; x < face.x + face.w; ++x)
        changes += (pixel(x, y) == colours::kBlack) != (pixel(x - 1, y) == colours::kBlack) ? 1 : 0;
    EXPECT_GT(changes, 10);
}

TEST_F(Painted, ACheckBoxShowsItsXOnlyWhenChecked) {
    PixelRect r;
    SceneControl c = control(LookKind::CheckBox, "&Recurse");
    paint(c, &r);
    // Repeats the box size the painter is expected to use: the line height less 3, at least 8, at
    // most the control's height. With a line height of 16 and a control 28 high, the box is 13,
    // starts 7 down, and its centre lies 6 across and 13 down.
    const int box = std::min(std::max(8, font->lineHeight() - 3), r.h);
    const int cx = r.x + box / 2, cy = r.y + (r.h - box) / 2 + box / 2;
    EXPECT_EQ(pixel(cx, cy), colours::kWhite);
    EXPECT_EQ(pixel(r.x, cy), colours::kBlack) << "the box's frame";
    c.checked = true;
    paint(c, &r);
    EXPECT_EQ(pixel(cx, cy), colours::kBlack);
    EXPECT_EQ(pixel(r.x + 1, r.y + (r.h - box) / 2 + 1), colours::kBlack) << "a diagonal from the corner";
}

TEST_F(Painted, ARadioButtonShowsItsDotOnlyWhenChecked) {
    PixelRect r;
    SceneControl c = control(LookKind::RadioButton, "&Fast");
    paint(c, &r);
    // The circle is expected in the same square as a check box's, so its centre is found the same
    // way.
    const int box = std::min(std::max(8, font->lineHeight() - 3), r.h);
    const int cx = r.x + box / 2, cy = r.y + (r.h - box) / 2 + box / 2;
    EXPECT_NE(pixel(cx, cy), colours::kBlack);
    c.checked = true;
    paint(c, &r);
    EXPECT_EQ(pixel(cx, cy), colours::kBlack);
    // A second pixel, diagonal to the centre, shows that the dot is larger than a single point.
    EXPECT_EQ(pixel(cx - 1, cy - 1), colours::kBlack);
}

TEST_F(Painted, AGroupBoxsCaptionStandsOverItsTopLine) {
    PixelRect r;
    paint(control(LookKind::GroupBox, "Files", UnitRect{10, 10, 100, 50}), &r);
    // The top line runs at half the caption's line height, not at the control's upper edge, so the
    // caption straddles it.
    const int top = r.y + font->lineHeight() / 2;
    EXPECT_EQ(pixel(r.x + 1, top), colours::kBlack);
    EXPECT_EQ(pixel(r.x + r.w - 2, top), colours::kBlack);
    EXPECT_EQ(pixel(r.x, r.y + r.h - 2), colours::kBlack);
    // Under the caption the line is interrupted.
    const int textWidth = font->width("Files");
    // The caption is expected one average character width in from the left edge.
    const PixelRect under{r.x + base.x, top, textWidth, 1};
    // Letters may cross this row in black, so the test asks only that it is not black throughout;
    // the next check proves that the caption was drawn at all.
    EXPECT_LT(count(under, colours::kBlack), textWidth);
    EXPECT_GT(count(PixelRect{r.x + base.x, r.y, textWidth, font->lineHeight()}, colours::kBlack), 0);
}

TEST_F(Painted, AListBoxShowsItsSelectionInTheHighlightAndAScrollBar) {
    PixelRect r;
    SceneControl c = control(LookKind::ListBox, "", UnitRect{10, 10, 100, 40});
    c.border = true;
    c.scrollBar = true;
    for (const char* t : {"ALPHA.TXT", "BETA.TXT", "GAMMA.DOC", "DELTA", "EPSILON", "ZETA"})
        c.rows.push_back(ListRow{t, false});
    c.rows[1].selected = true;
    paint(c, &r);
    const int rowHeight = unitsToPixels(UnitRect{0, 0, 0, kListRowUnits}, base).h;
    const int sw = scrollBarWidth(base);
    const int middle = r.x + (r.w - sw) / 2;
    // The point lies past the one-pixel border, in the second row, 20 pixels right of the middle
    // of the text area, where the short names should leave bare background. The same point one row
    // higher must be white.
    EXPECT_EQ(pixel(middle + 20, r.y + 1 + rowHeight + rowHeight / 2 - 4), colours::kHighlight);
    EXPECT_EQ(pixel(middle + 20, r.y + 1 + rowHeight / 2 - 4), colours::kWhite);
    // The scroll bar along the right edge: its track and its arrow boxes.
    EXPECT_GT(count(PixelRect{r.x + r.w - sw, r.y, sw, r.h}, colours::kScrollTrack) +
                  count(PixelRect{r.x + r.w - sw, r.y, sw, r.h}, colours::kButtonFace),
              sw * 4);
    EXPECT_EQ(pixel(r.x + r.w - sw, r.y + r.h / 2), colours::kBlack);
}

TEST_F(Painted, AnEditFieldShowsItsCaretOnlyWithTheFocus) {
    PixelRect r;
    SceneControl c = control(LookKind::EditField, "tmp");
    c.border = true;
    // Caret and both selection ends sit after the third letter, so the selection is empty and only
    // the focus differs between the two paintings.
    c.caret = c.selStart = c.selEnd = 3;
    paint(c, &r);
    // The text is expected to start 2 pixels inside the field, which puts the caret at that offset
    // plus the width of the text before it.
    const int caretX = r.x + 2 + font->width("tmp");
    const PixelRect column{caretX, r.y + 2, 1, r.h - 4};
    const int without = count(column, colours::kBlack);
    c.focused = true;
    paint(c, &r);
    // The caret must add nearly a full line height of black; the 2 pixels allow for a slightly
    // shorter one.
    EXPECT_GE(count(column, colours::kBlack), without + font->lineHeight() - 2);
}

TEST_F(Painted, TheLetterAfterTheMarkIsUnderlined) {
    PixelRect r;
    SceneControl c = control(LookKind::StaticText, "Archive Name:", UnitRect{10, 10, 100, 10});
    paint(c, &r);
    const int underline = r.y + font->ascent() + 1;
    const PixelRect under{r.x + font->width("Archive "), underline, font->width("N"), 1};
    const int plain = count(under, colours::kBlack);
    c.mnemonic = 8;  // "&Name"
    paint(c, &r);
    EXPECT_EQ(count(under, colours::kBlack), under.w);
    EXPECT_LT(plain, under.w);
}

TEST_F(Painted, TheCaptionBarShowsWhetherTheWindowIsActive) {
    paint(control(LookKind::StaticText, "x"), nullptr, true);
    // A patch of the caption bar, starting one caption height in from the frame and leaving out
    // the bar's last row. It serves both paintings, as they differ only in `active`.
    const PixelRect bar{geometry.border + geometry.captionHeight, geometry.border, 10, geometry.captionHeight - 1};
    EXPECT_EQ(count(bar, colours::kActiveCaption), bar.w * bar.h);
    paint(control(LookKind::StaticText, "x"), nullptr, false);
    EXPECT_EQ(count(bar, colours::kInactiveCaption), bar.w * bar.h);
    // The modal frame: black, the border colour, black.
    EXPECT_EQ(pixel(0, geometry.height / 2), colours::kBlack);
    // The picture read here is the inactive one, so a modal frame keeps this border colour without
    // the activation.
    EXPECT_EQ(pixel(1, geometry.height / 2), colours::kActiveBorder);
    EXPECT_EQ(pixel(geometry.border - 1, geometry.height / 2), colours::kBlack);
}

}  // namespace

namespace {

TEST_F(Painted, TheSystemMenuBoxStandsInTheCaptionOnlyWithItsStyle) {
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "WS_SYSMENU" : "no WS_SYSMENU");
        systemMenu = menu;
        paint(control(LookKind::StaticText, "x"));
        const int box = geometry.captionHeight - 1;
        const PixelRect square{geometry.border, geometry.border, box, box};
        if (menu)
            EXPECT_GT(count(square, colours::kButtonFace), box * box / 2);
        else
            EXPECT_EQ(count(square, colours::kActiveCaption), box * box);
    }
}

// A list's column ends a gap before the next tab stop, however wide its text; the next column
// starts at its stop.
TEST_F(Painted, AListColumnEndsBeforeTheNextStop) {
    PixelRect r;
    SceneControl c = control(LookKind::ListBox, "", UnitRect{4, 4, 150, 30});
    c.border = true;
    c.tabStops = {52};  // 13 cells
    c.rows = {ListRow{"WWWWWWWW.WWW\t1", false}};
    paint(c, &r);
    const int stop = listColumnX(window.controls.front(), r, 52, base);
    ASSERT_GT(font->width("WWWWWWWW.WWW"), stop - r.x) << "the name is wider than its column";
    const int rowTop = r.y + 1, rowHeight = base.y;
    EXPECT_GT(count(PixelRect{r.x + 2, rowTop, stop - r.x - 6, rowHeight}, colours::kWhite), 0);
    EXPECT_LT(count(PixelRect{r.x + 3, rowTop, stop - r.x - 6, rowHeight}, colours::kWhite),
              (stop - r.x - 6) * rowHeight)
        << "the name is drawn";
    EXPECT_EQ(count(PixelRect{stop - 3, rowTop, 3, rowHeight}, colours::kWhite), 3 * rowHeight)
        << "the gap before the size";
    // The size stands at its stop, not pushed on to a later one.
    const int sizeWidth = font->width("1");
    EXPECT_LT(count(PixelRect{stop, rowTop, sizeWidth + 1, rowHeight}, colours::kWhite), (sizeWidth + 1) * rowHeight);
    EXPECT_EQ(count(PixelRect{stop + sizeWidth + 2, rowTop, r.x + r.w - 1 - (stop + sizeWidth + 2), rowHeight},
                    colours::kWhite),
              (r.x + r.w - 1 - (stop + sizeWidth + 2)) * rowHeight);
}

}  // namespace
