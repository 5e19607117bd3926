#include "drivers/graphical/layout_dump.h"

#include <cstdio>

namespace tz::gui {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\t') {
            out += "\\t";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string handleText(HWND h) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(h));
    return buffer;
}

}  // namespace

const char* partName(Part part) {
    switch (part) {
    case Part::PushButton: return "push";
    case Part::DefaultPushButton: return "default";
    case Part::CheckBox: return "check";
    case Part::RadioButton: return "radio";
    case Part::GroupBox: return "group";
    case Part::Text: return "text";
    case Part::BlackRect: return "black";
    case Part::Edit: return "edit";
    case Part::List: return "list";
    }
    return "?";
}

std::string layoutText(const SceneWindow& w, BaseUnits base, int screenX, int screenY) {
    const FrameGeometry g = frameOf(w, base);
    std::string out = "window " + handleText(w.handle) + " " + quoted(w.caption) + " at " + std::to_string(screenX) +
                      " " + std::to_string(screenY) + " size " + std::to_string(g.width) + " " +
                      std::to_string(g.height) + " client " + std::to_string(g.client.x) + " " +
                      std::to_string(g.client.y) + " " + std::to_string(g.client.w) + " " +
                      std::to_string(g.client.h) + " base " + std::to_string(base.x) + " " + std::to_string(base.y) +
                      (w.active ? " active" : "") + "\n";
    for (const SceneControl& c : w.controls) {
        const PixelRect r = controlRect(c, g, base);
        out += "control " + std::to_string(c.id) + " " + partName(c.part) + " " + std::to_string(r.x) + " " +
               std::to_string(r.y) + " " + std::to_string(r.w) + " " + std::to_string(r.h) + " " + quoted(c.text);
        if (c.focused)
            out += " focused";
        if (c.checked)
            out += " checked";
        if (!c.enabled)
            out += " disabled";
        if (c.part == Part::List)
            out += " top " + std::to_string(c.top) + " caret " + std::to_string(c.caretRow);
        out += "\n";
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            out += "  row " + std::to_string(i) + (c.rows[i].selected ? " selected " : " ") + quoted(c.rows[i].text) + "\n";
    }
    return out;
}

}  // namespace tz::gui
