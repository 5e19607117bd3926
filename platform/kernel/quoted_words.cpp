/*
 * Splits one line of text into words in a single left-to-right pass; double quotes keep blanks and
 * '#' inside a word, and an unquoted '#' where a word could start ends the line.
 */
#include "tzwords.h"

namespace tz {

std::optional<std::vector<std::string>> splitQuotedWords(const std::string& line, std::string* error) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed) {
                *error = "a quoted word is not closed";
                return std::nullopt;
            }
            // A '#' may touch the closing quote: "a b"#x gives the single word a b.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
                *error = "a quoted word runs into other text";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') {
                    *error = "a quote inside a word";
                    return std::nullopt;
                }
                word += line[i++];
            }
        }
        // An empty pair of quotes gets here too and gives an empty word.
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace tz
