#include "host/lent_selection.h"

namespace tz::host {

std::string moduleNameOf(const std::string& command) {
    const auto first = command.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    std::string word = command.substr(first, command.find(' ', first) - first);
    if (const auto slash = word.find_last_of("\\/:"); slash != std::string::npos)
        word.erase(0, slash + 1);
    if (const auto dot = word.find('.'); dot != std::string::npos)
        word.erase(dot);
    AnsiUpper(word.data());
    return word;
}

void LentSelection::lend(Panel& panel, const std::string& command) {
    if (active() || !startsSystemModule(command))
        return;
    if (panel.lendCaret())
        module_ = moduleNameOf(command);
}

void LentSelection::takeBackWhenDone(Panel& panel) {
    if (!active() || GetModuleHandle(module_.c_str()) != 0)
        return;
    panel.takeBackCaret();
    module_.clear();
}

}  // namespace tz::host
