// Notices to windows that show directories: one of their directories changed on the disk, or an
// outside program ended (it may have changed any of them). Changes that come close together make
// one notice, so that a program writing many files costs a few listings, not one a file. A
// directory that cannot be watched is polled every kPollInterval.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include "kernel/directory_watcher.h"
#include "tzwin.h"

namespace tz {

class ChangeNotices {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{250};  // between two notices of changes
    static constexpr std::chrono::seconds kPollInterval{2};     // between two looks at polled ones

    struct Notice {
        HWND hwnd = 0;
        UINT message = 0;
    };

    // How often changes are told and polled directories looked at; tests take them at once.
    struct Pace {
        Clock::duration notices = kInterval;
        Clock::duration polls = kPollInterval;
    };

    ChangeNotices() = default;
    ChangeNotices(DirectoryWatcher::Limits limits, Pace pace) : watcher_(limits), pace_(pace) {}

    // The window gets `message` for changes in these directories and for every program's end, in
    // place of what it asked before; message 0 forgets the window. False when one of them can
    // only be polled.
    bool subscribe(HWND hwnd, UINT message, const std::vector<std::filesystem::path>& directories);
    // Readable when a directory change is waiting; -1 when none can be seen.
    int descriptor() const { return watcher_.descriptor(); }
    // The notices due now, given how many outside programs have ended so far.
    std::vector<Notice> due(std::size_t programsEnded, Clock::time_point now);

private:
    struct Subscriber {
        UINT message = 0;
        bool pending = false;  // a change not told yet
        Clock::time_point lastNotice{};
    };

    DirectoryWatcher watcher_;
    Pace pace_;
    std::map<HWND, Subscriber> subscribers_;
    std::size_t programsEnded_ = 0;
    Clock::time_point lastPoll_{};
};

}  // namespace tz
