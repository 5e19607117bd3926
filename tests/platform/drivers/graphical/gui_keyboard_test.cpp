// tazle --gui and the desktop: which window stands in front and has the keyboard, on a bare X
// server and under a window manager; the caption's system menu box by the window's style; the
// first window's size on the screen; the columns of the host's lists.
//
// Keys go to whichever window has the keyboard (xdotool key without a window), with the pointer
// parked in a corner of the screen outside every window, so that only the focus decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tazle_in_xvfb.h"

namespace {

using tz::test::Box;
using tz::test::kPatience;
using tz::test::Layout;
using tz::test::LayoutControl;
using tz::test::Rgb;
using tz::test::TazleInXvfb;
using tz::test::XvfbSession;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr Rgb kButtonFace{192, 192, 192};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kHighlight{0, 0, 128};
constexpr int kSourceList = 301;
constexpr int kDestinationList = 311;
constexpr int kScramble = 130;
constexpr int kPassword = 131;
constexpr const char* kHost = "Tazle";

enum class Desktop { Bare, WindowManager };

std::string nameOf(Desktop d) {
    return d == Desktop::Bare ? "BareServer" : "WindowManager";
}

// The fixture on a bare X server or under openbox.
class PkzipsDialog : public TazleInXvfb {
protected:
    // In "Setup PKZip", shot: Scramble ticked, then a click in the password field.
    bool scrambleWith() {
        const LayoutControl* scramble = shot->layout.find(kScramble);
        if (!scramble || !clickOn(*scramble))
            return false;
        if (!waitForWindow([](const Layout& l) {
                const LayoutControl* c = l.caption == "Setup PKZip" ? l.find(kScramble) : nullptr;
                return c && c->checked;
            }))
            return false;
        const LayoutControl* password = shot->layout.find(kPassword);
        return password && clickOn(*password);
    }
};

class OnTheDesktop : public PkzipsDialog, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        TazleInXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure() || GetParam() == Desktop::Bare)
            return;
        if (!tz::test::findProgram("openbox"))
            GTEST_SKIP() << "openbox is not installed (the window manager of these tests)";
        fs::create_directories(dir / "wm");
        std::string why;
        ASSERT_TRUE(x->startWindowManager(dir / "wm", &why)) << why;
    }

    // The pointer in the screen's bottom right corner, where no window stands (without --sync,
    // which waits for ever once the pointer is there already; the server takes the events that
    // follow in their order all the same).
    void parkPointer() const {
        ASSERT_TRUE(x->xdotool({"mousemove", std::to_string(XvfbSession::kScreenWidth - 1),
                                std::to_string(XvfbSession::kScreenHeight - 1)}));
    }
    // Keys to the window that has the keyboard.
    bool keys(const std::vector<std::string>& names) const {
        std::vector<std::string> args = {"key", "--delay", "40"};
        args.insert(args.end(), names.begin(), names.end());
        return x->xdotool(args);
    }

    std::vector<std::string> query(const std::string& what) const {
        const auto r =
            tz::test::runProgram({std::string(TAZLE_BIN_DIR) + "/tazle-x-query", what}, {"DISPLAY=" + x->display()});
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The title of the topmost window shown.
    std::string topmost() const {
        const auto stack = query("stack");
        return stack.empty() ? "" : stack.front();
    }
    // What the X server says, for a failure's message.
    std::string desktopState() const {
        std::string out = "stack (topmost first):";
        for (const auto& line : query("stack")) out += " [" + line + "]";
        const auto focus = query("focus");
        return out + "; keyboard: " + (focus.empty() ? "?" : focus.front());
    }

    bool waitForKeyboard(const std::string& caption) {
        return waitForWindow([&](const Layout& l) { return l.caption == caption && l.active && l.keyboard; });
    }
    // The program's window has the keyboard and shows `text`.
    std::optional<std::string> waitForProgramKeyboard(const std::string& text) {
        return waitForProgram([&](const std::string& t) {
            return t.find(text) != std::string::npos && t.substr(0, t.find("\nfoot ")).ends_with(" keyboard");
        });
    }
    bool waitProgramGone() {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (fs::exists(dir / "shots" / "program-1.txt") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(30ms);
        return !fs::exists(dir / "shots" / "program-1.txt");
    }

    // The host has the keyboard again: Tab, typed with the pointer away, moves its focus on.
    void expectKeysReachTheHost() {
        ASSERT_TRUE(waitForKeyboard(kHost)) << desktopState();
        const auto focusedId = [](const Layout& l) {
            for (const LayoutControl& c : l.controls)
                if (c.focused)
                    return c.id;
            return 0;
        };
        const int before = focusedId(shot->layout);
        parkPointer();
        ASSERT_TRUE(keys({"Tab"}));
        EXPECT_TRUE(waitForWindow([&](const Layout& l) { return l.caption == kHost && focusedId(l) != before; }))
            << "Tab did not reach the host; " << desktopState();
    }

    // A click on an item of a list of the host's (the shot must be the host's).
    bool clickRow(const std::string& startsWith, int id = kSourceList) {
        const LayoutControl* list = shot->layout.find(id);
        if (!list)
            return false;
        for (std::size_t i = 0; i < list->rows.size(); ++i) {
            if (!list->rows[i].starts_with(startsWith))
                continue;
            const int row = static_cast<int>(i) - list->top;
            return x->click(
                shot->layout.screenX + list->rect.x + list->rect.w / 3,
                shot->layout.screenY + list->rect.y + 1 + row * shot->layout.baseY + shot->layout.baseY / 2);
        }
        return false;
    }
};

// The archiver asks before it overwrites a file: its window comes in front of the host and takes
// the keyboard, the answer is typed there, and once it is closed the host has the keys again.
TEST_P(OnTheDesktop, AnArchiversQuestionComesInFrontAndIsAnsweredByKeysAlone) {
    fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "pkunzip", dir / "bin" / "pkunzip");
    fs::create_directories(dir / "stage");
    std::ofstream(dir / "stage" / "ALPHA.TXT") << "from the archive\n";
    ASSERT_EQ(tz::test::runProgram(
                  {"zip", "-q", "-j", (dir / "src" / "TEST.ZIP").string(), (dir / "stage" / "ALPHA.TXT").string()})
                  .status,
              0);
    std::ofstream(dir / "dst" / "ALPHA.TXT") << "already there\n";
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* list = l.caption == kHost ? l.find(kSourceList) : nullptr;
        return list && std::any_of(list->rows.begin(), list->rows.end(),
                                   [](const std::string& r) { return r.starts_with("TEST.ZIP"); });
    }));
    ASSERT_TRUE(clickRow("TEST.ZIP"));
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* list = l.caption == kHost ? l.find(kSourceList) : nullptr;
        return list && list->caret >= 0 && list->rows[static_cast<std::size_t>(list->caret)].starts_with("TEST.ZIP");
    }));
    ASSERT_TRUE(clickOn("PKUnZip"));
    ASSERT_TRUE(waitForKeyboard("Setup PKUnZip")) << desktopState();
    EXPECT_EQ(topmost(), "Setup PKUnZip") << desktopState();
    parkPointer();
    ASSERT_TRUE(keys({"Return"}));  // OK

    const std::string title = "pkunzip D:\\SRC\\TEST.ZIP D:\\DST";
    auto asking = waitForProgramKeyboard("Overwrite (yes/no/all/none)?");
    ASSERT_TRUE(asking.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt") << "\n" << desktopState();
    EXPECT_EQ(topmost(), title) << desktopState();
    parkPointer();
    ASSERT_TRUE(keys({"y", "Return"}));
    auto done = waitForProgram([](const std::string& t) { return t.find("Exit status 0") != std::string::npos; });
    ASSERT_TRUE(done.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt") << "\n" << desktopState();
    EXPECT_EQ(tz::test::readText(dir / "dst" / "ALPHA.TXT"), "from the archive\n");

    ASSERT_TRUE(keys({"Return"}));  // closes the ended program's window
    ASSERT_TRUE(waitProgramGone()) << desktopState();
    expectKeysReachTheHost();
    EXPECT_EQ(topmost(), kHost) << desktopState();
}

// A dialog and a message box each come in front and take the keyboard; each gives it back as it
// closes.
TEST_P(OnTheDesktop, TheKeyboardGoesToEachNewWindowAndBackWhenItCloses) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn("PKZip"));
    ASSERT_TRUE(waitForKeyboard("Setup PKZip")) << desktopState();
    EXPECT_EQ(topmost(), "Setup PKZip") << desktopState();
    parkPointer();
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(waitGone("Setup PKZip"));
    expectKeysReachTheHost();

    // A password with a blank is refused at OK with a message box.
    ASSERT_TRUE(waitForWindow([](const Layout& l) { return l.caption == kHost; }));
    ASSERT_TRUE(clickOn("PKZip"));
    ASSERT_TRUE(waitForKeyboard("Setup PKZip")) << desktopState();
    ASSERT_TRUE(scrambleWith());
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* p = l.caption == "Setup PKZip" ? l.find(kPassword) : nullptr;
        return p && p->focused;
    }));
    parkPointer();
    ASSERT_TRUE(x->xdotool({"type", "--delay", "40", "a b"}));
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* p = l.caption == "Setup PKZip" ? l.find(kPassword) : nullptr;
        return p && p->text.size() == 3;
    }));
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        return l.caption != kHost && l.caption != "Setup PKZip" && l.active && l.keyboard;
    })) << desktopState();
    const std::string box = shot->layout.caption;
    EXPECT_EQ(topmost(), box) << desktopState();
    parkPointer();
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(waitGone(box));
    expectKeysReachTheHost();
    EXPECT_TRUE(records().empty()) << "an archiver was started";
}

// A click gives the window clicked the keyboard, also on a bare server, where no window manager
// does it.
TEST_P(OnTheDesktop, AClickGivesAWindowTheKeyboard) {
    fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "tazle-prompter", dir / "bin" / "tazle-prompter");
    for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.TXT"}) std::ofstream(dir / "dst" / name) << name << "\n";
    writeSettings(
        "rows 1\n"
        "entry 0 5 0 0 0 \"Ask\" tazle-prompter A.TXT\n");
    ASSERT_TRUE(start());
    const Layout host = shot->layout;
    ASSERT_TRUE(clickOn("Ask"));
    auto asking = waitForProgramKeyboard("Overwrite A.TXT (y/n)?");
    ASSERT_TRUE(asking.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt") << "\n" << desktopState();

    // On the host's destination list (right of the program's window): the host takes the keys,
    // Down moves its caret.
    shot->layout = host;
    ASSERT_TRUE(clickRow("ONE.TXT", kDestinationList));
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* list = l.caption == kHost && l.keyboard ? l.find(kDestinationList) : nullptr;
        return list && list->focused && list->caret == 1;
    })) << desktopState();
    parkPointer();
    ASSERT_TRUE(keys({"Down"}));
    EXPECT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* list = l.caption == kHost ? l.find(kDestinationList) : nullptr;
        return list && list->caret == 2;
    })) << desktopState();

    // On the program's window: it takes them back, and the answer reaches the program.
    std::istringstream lines(*asking);
    int px = 0, py = 0, width = 0, height = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("at "))
            std::sscanf(line.c_str(), "at %d %d size %d %d", &px, &py, &width, &height);
    ASSERT_GT(width, 0) << *asking;
    ASSERT_TRUE(x->click(px + width / 2, py + height / 2));
    ASSERT_TRUE(waitForProgramKeyboard("Overwrite A.TXT (y/n)?").has_value()) << desktopState();
    parkPointer();
    ASSERT_TRUE(keys({"y", "Return"}));
    auto answered = waitForProgram([](const std::string& t) { return t.find("Exit status 0") != std::string::npos; });
    ASSERT_TRUE(answered.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt") << "\n" << desktopState();
    EXPECT_NE(answered->find("answer: y"), std::string::npos) << *answered;
}

// The host's first window takes about two thirds of the screen, all of it on the screen, and its
// lists show as many rows as that gives them.
TEST_P(OnTheDesktop, TheFirstWindowFitsTheScreenAndShowsItsLists) {
    ASSERT_TRUE(start());
    const Layout& l = shot->layout;
    const int screenW = XvfbSession::kScreenWidth, screenH = XvfbSession::kScreenHeight;
    EXPECT_GE(l.width, screenW * 6 / 10);
    EXPECT_LE(l.width, screenW * 3 / 4);
    EXPECT_GE(l.height, screenH * 6 / 10);
    EXPECT_LE(l.height, screenH * 3 / 4);
    EXPECT_GE(l.screenX, 0);
    EXPECT_GE(l.screenY, 0);
    EXPECT_LE(l.screenX + l.width, screenW);
    EXPECT_LE(l.screenY + l.height, screenH);
    const LayoutControl* list = l.find(kSourceList);
    ASSERT_NE(list, nullptr);
    EXPECT_GE((list->rect.h - 2) / l.baseY, 20) << "rows shown";
}

// The panels' file keys in windows: F5 copies the caret's file to the other panel, F8 deletes
// marked files after asking; the host has the keys again after each.
TEST_P(OnTheDesktop, F5CopiesToTheOtherPanelAndF8DeletesAfterAsking) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForKeyboard(kHost)) << desktopState();
    ASSERT_TRUE(clickRow("BETA.TXT")) << desktopState();  // marks it, the caret on it
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* c = l.caption == kHost ? l.find(kSourceList) : nullptr;
        return c && c->focused && c->selected.size() > 2 && c->selected[2];
    }));
    parkPointer();
    ASSERT_TRUE(keys({"F5"}));
    ASSERT_TRUE(waitForKeyboard("Copy")) << desktopState();
    EXPECT_NE(shot->layout.findText("Copy D:\\SRC\\BETA.TXT to:"), nullptr);
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(waitGone("Copy"));
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* c = l.caption == kHost ? l.find(kDestinationList) : nullptr;
        return c && c->rows.size() == 2 && c->rows[1].starts_with("BETA.TXT");
    }));
    EXPECT_EQ(tz::test::readText(dir / "dst" / "BETA.TXT"), "BETA.TXT\n");
    EXPECT_TRUE(fs::exists(dir / "src" / "BETA.TXT"));

    // F8 asks first; No leaves the file, Yes deletes it.
    ASSERT_TRUE(waitForKeyboard(kHost)) << desktopState();
    ASSERT_TRUE(keys({"F8"}));
    ASSERT_TRUE(waitForKeyboard("Delete")) << desktopState();
    EXPECT_NE(shot->layout.findText("Delete D:\\SRC\\BETA.TXT?"), nullptr);
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(waitGone("Delete"));
    EXPECT_TRUE(fs::exists(dir / "src" / "BETA.TXT"));
    ASSERT_TRUE(waitForKeyboard(kHost)) << desktopState();
    ASSERT_TRUE(keys({"F8"}));
    ASSERT_TRUE(waitForKeyboard("Delete")) << desktopState();
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(waitGone("Delete"));
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* c = l.caption == kHost ? l.find(kSourceList) : nullptr;
        return c && c->rows.size() == 3;
    }));
    EXPECT_FALSE(fs::exists(dir / "src" / "BETA.TXT"));
    EXPECT_TRUE(fs::exists(dir / "dst" / "BETA.TXT"));
    expectKeysReachTheHost();
}

INSTANTIATE_TEST_SUITE_P(BareAndManaged, OnTheDesktop, ::testing::Values(Desktop::Bare, Desktop::WindowManager),
                         [](const auto& info) { return nameOf(info.param); });

// A caption shows the system menu box exactly when its window's style has WS_SYSMENU.
enum class Opened { Host, Button, SetHotKey, BlankPassword };

struct CaptionCase {
    const char* name;
    Opened how;
    const char* button;   // the host's button that opens it
    const char* caption;  // nullptr: the message box, whatever its caption
    bool systemMenu;
};

class CaptionBox : public PkzipsDialog, public ::testing::WithParamInterface<CaptionCase> {
protected:
    // Opens the window of the case from the host.
    void open(const CaptionCase& c) {
        if (c.how == Opened::Host)
            return;
        if (c.how == Opened::SetHotKey) {
            ASSERT_TRUE(clickOn("Set Hot Key"));
            ASSERT_TRUE(waitForWindow([](const Layout& l) { return l.caption == kHost; }));
        }
        ASSERT_TRUE(clickOn(c.button));
        if (c.how != Opened::BlankPassword)
            return;
        // OK with a blank in the password: refused with a message box.
        ASSERT_TRUE(waitForCaption("Setup PKZip"));
        ASSERT_TRUE(scrambleWith());
        ASSERT_TRUE(x->xdotool({"type", "--delay", "40", "a b"}));
        ASSERT_TRUE(waitForWindow([](const Layout& l) {
            const LayoutControl* p = l.caption == "Setup PKZip" ? l.find(kPassword) : nullptr;
            return p && p->text.size() == 3;
        }));
        const LayoutControl* ok = shot->layout.find(1);
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(clickOn(*ok));
    }
};

TEST_P(CaptionBox, StandsInTheCaptionExactlyWithTheSystemMenuStyle) {
    const CaptionCase& c = GetParam();
    ASSERT_TRUE(start());
    ASSERT_NO_FATAL_FAILURE(open(c));
    ASSERT_TRUE(waitForWindow([&](const Layout& l) {
        return l.active && (c.caption ? l.caption == c.caption : l.caption != kHost && l.caption != "Setup PKZip");
    }));
    const Layout& l = shot->layout;
    EXPECT_EQ(l.systemMenu, c.systemMenu) << l.caption;
    // The box: a square at the caption bar's left, in the button face colour.
    const int border = l.client.x, bar = l.client.y - border - 1;
    ASSERT_GT(bar, 4);
    const Box square{border, border, bar, bar};
    int face = 0;
    for (int y = square.y; y < square.y + square.h; ++y)
        for (int px = square.x; px < square.x + square.w; ++px) face += shot->picture.at(px, y) == kButtonFace ? 1 : 0;
    if (c.systemMenu)
        EXPECT_GT(face, square.w * square.h / 2) << l.caption << ": no system menu box drawn";
    else
        EXPECT_EQ(face, 0) << l.caption << ": a system menu box drawn";
}

INSTANTIATE_TEST_SUITE_P(
    ByStyle, CaptionBox,
    ::testing::Values(CaptionCase{"Host", Opened::Host, "", kHost, true},
                      CaptionCase{"MessageBox", Opened::BlankPassword, "PKZip", nullptr, true},
                      CaptionCase{"SetupPKZip", Opened::Button, "PKZip", "Setup PKZip", false},
                      CaptionCase{"SetupPKUnZip", Opened::Button, "PKUnZip", "Setup PKUnZip", false},
                      CaptionCase{"SetupLHarc", Opened::Button, "LHarc", "Setup LHarc", false},
                      CaptionCase{"SetupUnLHarc", Opened::Button, "UnLHarc", "Setup UnLHarc", false},
                      CaptionCase{"ProgramHotKeys", Opened::SetHotKey, "PKZip", " Program Hot Keys ", false}),
    [](const auto& info) { return std::string(info.param.name); });

// No name of the host's lists runs into the column after it, however wide its letters.
TEST_F(TazleInXvfb, TheHostsNamesEndBeforeTheirNextColumn) {
    for (const char* name : {"My Documents.txt", "WWWWWWWW.WWW", "MMMMMMMM.MMM", "Wide Names Here.MWW"})
        std::ofstream(dir / "src" / name) << "1234567\n";
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* list = l.caption == kHost ? l.find(kSourceList) : nullptr;
        return list && list->rows.size() == 8 && list->stops.size() >= 2;
    }));
    const Layout& l = shot->layout;
    const LayoutControl& list = *l.find(kSourceList);
    bool sawAlias = false;
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        const std::string& row = list.rows[i];
        sawAlias = sawAlias || row.starts_with("MYDOCU~1.TXT");
        // Inside the row, clear of the caret's dotted lines and the selection.
        const int top = list.rect.y + 1 + static_cast<int>(i) * l.baseY;
        const Box name{list.stops[0] - 60, top + 2, 57, l.baseY - 4};
        const Box gap{list.stops[0] - 3, top + 2, 3, l.baseY - 4};
        if (row.find('~') != std::string::npos || row.starts_with("WWW") || row.starts_with("MMM")) {
            EXPECT_GT(shot->picture.countOther(name, kWhite, kHighlight), 0) << row << ": its name is not drawn";
        }
        EXPECT_EQ(shot->picture.countOther(gap, kWhite, kHighlight), 0)
            << row << ": its name runs into the next column";
        const Box dateGap{list.stops[1] - 3, top + 2, 3, l.baseY - 4};
        EXPECT_EQ(shot->picture.countOther(dateGap, kWhite, kHighlight), 0) << row << ": its size runs into the date";
    }
    EXPECT_TRUE(sawAlias);
}

}  // namespace
