#include "drivers/graphical/scene_source.h"

namespace tz::gui {

namespace {

constexpr int kUnitsPerCellAcross = 4;

bool isControl(LookKind kind) {
    return kind != LookKind::Frame && kind != LookKind::Plain;
}

SceneControl controlOf(const ControlLook& look, const Rect& clientUnits) {
    SceneControl c;
    c.handle = look.window;
    c.id = look.id;
    c.part = look.kind;
    c.units = UnitRect{look.units.x - clientUnits.x, look.units.y - clientUnits.y, look.units.w, look.units.h};
    c.text = look.text;
    c.mnemonic = look.mnemonic;
    c.align = look.align;
    c.focused = look.focused;
    c.checked = look.checked;
    c.enabled = look.enabled;
    c.passesClicks = look.passesClicks;
    c.border = look.kind == LookKind::EditField || look.kind == LookKind::ListBox;
    c.caret = static_cast<int>(look.caret);
    c.selStart = static_cast<int>(look.selectionStart);
    c.selEnd = static_cast<int>(look.selectionEnd);
    // A list of one selection has its caret item for its selection.
    for (std::size_t i = 0; i < look.items.size(); ++i)
        c.rows.push_back(
            ListRow{look.items[i].text,
                    look.multipleSelection ? look.items[i].selected : static_cast<int>(i) == look.caretIndex,
                    look.items[i].shown});
    c.top = look.topIndex;
    c.caretRow = look.caretIndex;
    c.scrollBar = look.scrollBar;
    c.multiple = look.multipleSelection;
    for (int stop : look.tabStops) c.tabStops.push_back(stop * kUnitsPerCellAcross);
    return c;
}

}  // namespace

std::vector<SceneWindow> sceneOf(const ScreenLooks& looks) {
    std::vector<SceneWindow> scene;
    for (const WindowLook& look : looks) {
        SceneWindow w;
        w.handle = look.window;
        w.owner = look.owner;
        w.cells = look.cells;
        w.units = UnitRect{0, 0, look.clientUnits.w, look.clientUnits.h};
        for (const ControlLook& entry : look.entries) {
            if (entry.window == look.window) {
                w.caption = entry.text;
                w.active = entry.active;
                w.enabled = entry.enabled;
                w.captionBar = entry.captioned;
                w.systemMenu = entry.systemMenu;
                w.frame = entry.kind != LookKind::Frame ? FrameKind::None
                          : entry.modalFrame            ? FrameKind::Modal
                                                        : FrameKind::Thin;
                continue;
            }
            if (isControl(entry.kind))
                w.controls.push_back(controlOf(entry, look.clientUnits));
        }
        scene.push_back(std::move(w));
    }
    return scene;
}

}  // namespace tz::gui
