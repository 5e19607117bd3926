// SDL's video and fonts for the driver's run, set up with the hints the driver needs.
#pragma once

#include <string>

namespace tz::gui {

class SdlSession {
public:
    SdlSession() = default;
    ~SdlSession() { stop(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    // False, with the reason, when no display can be opened.
    bool start(std::string* error);
    void stop();
    bool running() const { return running_; }

private:
    bool running_ = false;
};

}  // namespace tz::gui
