// tazle --gui with an archive open in a panel: Enter opens it and its folders, F3 views a member
// in a window of its own, F5 takes marked members out through pkunzip into the other panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tazle_in_xvfb.h"

namespace {

using tz::test::Layout;
using tz::test::LayoutControl;
namespace fs = std::filesystem;

constexpr int kSourceList = 301;
constexpr int kViewerList = 2200;

enum class Desktop { Bare, WindowManager };

// On a bare X server and under openbox.
class ArchiveInGui : public tz::test::TazleInXvfb, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        TazleInXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam() == Desktop::WindowManager) {
            if (!tz::test::findProgram("openbox"))
                GTEST_SKIP() << "openbox is not installed (the window manager of these tests)";
            fs::create_directories(dir / "wm");
            std::string why;
            ASSERT_TRUE(x->startWindowManager(dir / "wm", &why)) << why;
        }
        fs::create_directories(dir / "tree" / "DATA");
        std::ofstream(dir / "tree" / "README.TXT") << "read me\n";
        std::ofstream(dir / "tree" / "NOTES.TXT") << "some notes\n";
        std::ofstream(dir / "tree" / "DATA" / "LEVEL1.DAT") << std::string(3000, 'q');
        const auto made = tz::test::runProgram(
            {"/bin/sh", "-c", "cd '" + (dir / "tree").string() + "' && '" + TAZLE_BIN_DIR + "/pkzip' -p -r GAME.ZIP"});
        ASSERT_EQ(made.status, 0) << made.out;
        fs::rename(dir / "tree" / "GAME.ZIP", dir / "src" / "GAME.ZIP");
    }

    // The host's source list, once `ready` holds for its rows and caret.
    const LayoutControl* sourceList(const std::function<bool(const LayoutControl&)>& ready) {
        if (!waitForWindow([&](const Layout& l) {
                const LayoutControl* list = l.caption == "Tazle" && l.active ? l.find(kSourceList) : nullptr;
                return list && ready(*list);
            }))
            return nullptr;
        return shot->layout.find(kSourceList);
    }
    static bool hasRow(const LayoutControl& list, const std::string& start) {
        return std::any_of(list.rows.begin(), list.rows.end(),
                           [&](const std::string& r) { return r.starts_with(start); });
    }
    bool keys(const std::vector<std::string>& names) const {
        std::vector<std::string> args = {"key", "--delay", "40"};
        args.insert(args.end(), names.begin(), names.end());
        return x->xdotool(args);
    }
};

TEST_P(ArchiveInGui, EnterOpensTheArchiveF3ViewsAMemberAndF5CopiesMarkedMembersOut) {
    ASSERT_TRUE(start());
    // The caret on GAME.ZIP, after "..", ALPHA.TXT and BETA.TXT, and Enter opens it.
    ASSERT_TRUE(sourceList([](const LayoutControl& l) { return hasRow(l, "GAME.ZIP"); }));
    ASSERT_TRUE(clickOn(*shot->layout.find(kSourceList)));
    ASSERT_TRUE(keys({"Home", "Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(waitForWindow([](const Layout& l) { return l.caption == "Tazle" && l.findText("D:\\SRC\\GAME.ZIP"); }))
        << [&] {
               std::string all;
               for (const auto& [file, layout] : layouts()) all += file.string() + ":\n" + tz::test::readText(file);
               return all;
           }();
    const LayoutControl* list =
        sourceList([](const LayoutControl& l) { return hasRow(l, "DATA") && hasRow(l, "README.TXT"); });
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(hasRow(*list, "GAME.ZIP"));

    // F3 on README.TXT: "..", DATA, NOTES.TXT, README.TXT.
    ASSERT_TRUE(keys({"Home", "Down", "Down", "Down", "F3"}));
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* lines = l.caption == "D:\\SRC\\GAME.ZIP\\README.TXT" ? l.find(kViewerList) : nullptr;
        return lines && l.keyboard && !lines->rows.empty() && lines->rows[0] == "     1  read me";
    })) << tz::test::readText(dir / "tazle.log");
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(waitGone("D:\\SRC\\GAME.ZIP\\README.TXT"));

    // NOTES.TXT and README.TXT marked, F5: pkunzip's window, and the files in the other panel.
    ASSERT_TRUE(sourceList([](const LayoutControl& l) { return l.caret == 3; }));
    ASSERT_TRUE(keys({"space", "Up", "space", "F5"}));
    const auto done = waitForProgram([](const std::string& t) { return t.find("Exit status 0") != std::string::npos; });
    ASSERT_TRUE(done.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt");
    EXPECT_NE(done->find("pkunzip D:\\SRC\\GAME.ZIP D:\\DST NOTES.TXT README.TXT"), std::string::npos) << *done;
    EXPECT_EQ(tz::test::readText(dir / "dst" / "README.TXT"), "read me\n");
    EXPECT_EQ(tz::test::readText(dir / "dst" / "NOTES.TXT"), "some notes\n");
    EXPECT_FALSE(fs::exists(dir / "dst" / "DATA"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ArchiveInGui, ::testing::Values(Desktop::Bare, Desktop::WindowManager),
                         [](const auto& info) { return info.param == Desktop::Bare ? "BareServer" : "WindowManager"; });

}  // namespace
