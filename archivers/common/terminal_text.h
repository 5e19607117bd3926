// Text that reaches a terminal or a file name, made safe from the bytes a terminal takes as
// controls: the C0 controls (0x00-0x1F), DEL, and the C1 controls (U+0080-U+009F in UTF-8, and
// the bytes 0x80-0x9F where they are no part of UTF-8, which an eight-bit terminal takes as
// such).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tz::arc {

// The text with each control shown in caret notation, as `cat -v` shows it: ESC as "^[", a
// line break as "^J", DEL as "^?", and a C1 control as "M-" and the caret form of its C0
// counterpart (U+009B as "M-^["). The rest, also bytes that are no UTF-8, stays as it is.
std::string escapeControls(std::string_view text);

// The text without its controls, the C1 ones in UTF-8 included; other bytes that are no UTF-8
// stay, as they are the letters of another character set (CP437, Shift-JIS), but for one that
// would make a C1 control with the byte before it once the controls between them are gone.
std::string withoutControls(std::string_view text);
// False only when `text` surely holds no control withoutControls() would take out.
bool mayHoldControls(std::string_view text);

// The parts of a stored path without their controls. A part that keeps nothing, or only "." or
// "..", is dropped, as unzip drops it; when that is the last part, the member has no name left
// to be written under, and the result is empty.
std::vector<std::string> partsWithoutControls(std::vector<std::string> parts);

}  // namespace tz::arc
