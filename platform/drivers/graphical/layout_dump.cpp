#include "drivers/graphical/layout_dump.h"

#include <cstdio>

namespace tz::gui {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Quotation marks and backslashes get a backslash before them, and a tab becomes a
        // backslash and a t, so list columns stay visible in the text.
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
    // A four-digit handle takes seven of the eight bytes, terminator included.
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(h));
    return buffer;
}

}  // namespace

const char* partName(LookKind part) {
    switch (part) {
        case LookKind::PushButton:
            return "push";
        case LookKind::DefaultPushButton:
            return "default";
        case LookKind::CheckBox:
            return "check";
        case LookKind::RadioButton:
            return "radio";
        case LookKind::GroupBox:
            return "group";
        case LookKind::StaticText:
            return "text";
        case LookKind::BlackRect:
            return "black";
        case LookKind::EditField:
            return "edit";
        case LookKind::ListBox:
            return "list";
        case LookKind::Frame:
            return "frame";
        case LookKind::Plain:
            return "plain";
    }
    return "?";
}

std::string layoutText(const SceneWindow& w, BaseUnits base, int screenX, int screenY, bool keyboard) {
    const FrameGeometry g = frameOf(w, base);
    std::string out = "window " + handleText(w.handle) + " " + quoted(w.caption) + " at " + std::to_string(screenX) +
                      " " + std::to_string(screenY) + " size " + std::to_string(g.width) + " " +
                      std::to_string(g.height) + " client " + std::to_string(g.client.x) + " " +
                      std::to_string(g.client.y) + " " + std::to_string(g.client.w) + " " + std::to_string(g.client.h) +
                      " base " + std::to_string(base.x) + " " + std::to_string(base.y) + (w.active ? " active" : "") +
                      (keyboard ? " keyboard" : "") + (w.systemMenu ? " sysmenu" : "") + "\n";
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
        if (c.part == LookKind::ListBox) {
            out += " top " + std::to_string(c.top) + " caret " + std::to_string(c.caretRow);
            if (!c.tabStops.empty()) {
                out += " stops";
                for (int stop : c.tabStops) out += " " + std::to_string(listColumnX(c, r, stop, base));
            }
        }
        out += "\n";
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            out += "  row " + std::to_string(i) + (c.rows[i].selected ? " selected " : " ") + quoted(c.rows[i].text) +
                   "\n";
    }
    return out;
}

}  // namespace tz::gui
