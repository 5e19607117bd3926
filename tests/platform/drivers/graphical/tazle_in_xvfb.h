// The fixture of the tests of tazle --gui: an X server of the test's own, a directory of its own
// with the drives, settings and modules, tazle started on them with its pictures and layouts
// written after each frame, and ways to wait for what they show.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"
#include "recorder_log.h"
#include "support/child_process.h"
#include "support/module_dir.h"
#include "xvfb_session.h"

namespace tz::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for the sanitizer build on a busy machine; a passing test never waits it out.
constexpr auto kPatience = 20s;

// A window's layout and picture as the driver last wrote them.
struct Shot {
    Layout layout;
    Picture picture;
};

class TazleInXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tz::test::findProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(tz::test::findProgram("xdotool")) << "xdotool is not installed";
        std::string why;
        x.emplace(std::move(*tz::test::XvfbSession::start(&why)));
        char pattern[] = "/tmp/tzgui-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char* sub : {"src", "dst", "bin", "shots"}) fs::create_directories(dir / sub);
        for (const char* name : {"ALPHA.TXT", "BETA.TXT", "GAMMA.DOC"})
            std::ofstream(dir / "src" / name) << name << "\n";
        fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "tazle-recorder", dir / "bin" / "pkzip");
        tz::test::linkModules(TAZLE_MODULE_DIR, dir / "modules");
    }

    void TearDown() override {
        if (pid > 0) {
            tz::test::stopProgram(pid);
            if (HasFailure())
                std::cerr << "tazle's output:\n" << tz::test::readText(dir / "tazle.log");
        }
        x.reset();
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }

    void writeSettings(const std::string& text) { std::ofstream(dir / "tazle.ini") << text; }

    bool start() {
        pid = tz::test::startProgram(
            {std::string(TAZLE_BIN_DIR) + "/tazle", "--gui", "--drive", "D=" + dir.string(), "--settings",
             (dir / "tazle.ini").string(), "--modules", (dir / "modules").string(), "D:\\SRC", "D:\\DST"},
            {"DISPLAY=" + x->display(), "TAZLE_GUI_SNAPSHOTS=" + (dir / "shots").string(),
             "PATH=" + (dir / "bin").string() + ":/usr/bin:/bin", "RECORDER_LOG=" + (dir / "recorder.log").string(),
             "RECORDER_STDOUT=PKZIP stand-in output\n", "RECORDER_EXIT=3",
             // What SDL's D-Bus use leaves at exit is SDL's; a leak of tazle's still fails.
             "LSAN_OPTIONS=print_suppressions=0:suppressions=" TAZLE_SOURCE_DIR
             "/tests/platform/drivers/graphical/lsan_sdl.supp"},
            dir / "tazle.log");
        return pid > 0 && waitForWindow([](const Layout& l) { return l.caption == "Tazle" && l.findText("D:\\SRC"); });
    }

    // The layouts of the windows shown now.
    std::vector<std::pair<fs::path, Layout>> layouts() const {
        std::vector<std::pair<fs::path, Layout>> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / "shots", ec)) {
            const fs::path p = e.path();
            if (p.extension() != ".txt" || !p.filename().string().starts_with("window-"))
                continue;
            if (auto l = tz::test::parseLayout(tz::test::readText(p)))
                out.emplace_back(p, std::move(*l));
        }
        return out;
    }

    // Polls until a window's layout satisfies `ready`; `shot` then holds it with its picture.
    bool waitForWindow(const std::function<bool(const Layout&)>& ready) {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        do {
            for (auto& [file, layout] : layouts()) {
                if (!ready(layout))
                    continue;
                fs::path bmp = file;
                bmp.replace_extension(".bmp");
                auto picture = Picture::load(bmp);
                // The picture is written before its layout: a newer frame may have replaced it since.
                auto again = tz::test::parseLayout(tz::test::readText(file));
                if (picture && again && ready(*again)) {
                    shot = Shot{std::move(*again), std::move(*picture)};
                    return true;
                }
            }
            std::this_thread::sleep_for(30ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    bool waitForCaption(const std::string& caption) {
        return waitForWindow([&](const Layout& l) { return l.caption == caption && l.active; });
    }
    bool waitGone(const std::string& caption) {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        do {
            bool shown = false;
            for (const auto& [file, layout] : layouts()) shown = shown || layout.caption == caption;
            if (!shown)
                return true;
            std::this_thread::sleep_for(30ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    // The text the driver wrote for the first program window, once `ready` holds for it.
    std::optional<std::string> waitForProgram(const std::function<bool(const std::string&)>& ready) {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        do {
            const std::string text = tz::test::readText(dir / "shots" / "program-1.txt");
            if (!text.empty() && ready(text))
                return text;
            std::this_thread::sleep_for(30ms);
        } while (std::chrono::steady_clock::now() < until);
        return std::nullopt;
    }

    // A left click in the middle of a control of the shot's window, in the screen's pixels.
    bool clickOn(const LayoutControl& c) const {
        return x->click(shot->layout.screenX + c.rect.x + c.rect.w / 2, shot->layout.screenY + c.rect.y + c.rect.h / 2);
    }
    bool clickOn(const std::string& text) const {
        const LayoutControl* c = shot ? shot->layout.findText(text) : nullptr;
        return c && clickOn(*c);
    }

    std::vector<tz::test::RecorderRecord> records() const { return tz::test::readRecorderLog(dir / "recorder.log"); }

    std::optional<tz::test::XvfbSession> x;
    fs::path dir;
    pid_t pid = 0;
    std::optional<Shot> shot;
};

}  // namespace tz::test
