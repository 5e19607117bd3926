// Lines of words, as scripts and settings files are written: split at blanks and tabs; a word in
// double quotes may hold blanks, with \" and \\ inside it; '#' outside a word starts a comment.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tz {

// The words of one line (none for a blank or comment line); nothing, with the reason, for a
// quote left open, a quoted word that runs into other text, or a quote inside a word.
std::optional<std::vector<std::string>> splitQuotedWords(const std::string& line, std::string* error);

}  // namespace tz
