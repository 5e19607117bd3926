// The old file manager's lists selected the item under the caret: a front-end started while
// nothing is marked reads the caret's item as the selection. The host lends it for as long as the
// front-end's module is loaded, and takes it back after.
#pragma once

#include <string>

#include "host/panel.h"

namespace tz::host {

class LentSelection {
public:
    // Before `command` starts: lends the panel's caret item when the command starts a module.
    void lend(Panel& panel, const std::string& command);
    // Takes the selection back once the module is no longer loaded (or never was).
    void takeBackWhenDone(Panel& panel);
    bool active() const { return !module_.empty(); }

private:
    std::string module_;  // the module that may read the list
};

// The module a command line starts: its first word without path or extension, in upper case.
std::string moduleNameOf(const std::string& command);

}  // namespace tz::host
