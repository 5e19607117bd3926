// tazle --gui under an X server of the test's own: the host and each front-end's dialog are
// checked pixel by pixel against their layout and templates, real key and mouse events come from
// xdotool, and the recorder or the real pkzip stand-in stands for the archiver.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/edit_button.h"
#include "picture.h"
#include "recorder_log.h"
#include "support/module_dir.h"
#include "support/stubborn_program.h"
#include "tazle_in_xvfb.h"
#include "tzmodule.h"
#include "xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tz::test::Box;
using tz::test::kPatience;
using tz::test::Layout;
using tz::test::LayoutControl;
using tz::test::Picture;
using tz::test::Rgb;
using tz::test::Shot;
using tz::test::TazleInXvfb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kButtonFace{192, 192, 192};

// The dialog templates of a module, read from its file.
class ModuleTemplates {
public:
    // RTLD_LOCAL keeps a module's symbols out of the global scope, since the modules export their
    // descriptor under one shared name. A failed load leaves a null handle, which byCaption
    // answers with nullptr instead of crashing.
    explicit ModuleTemplates(const fs::path& file) : library_(::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL)) {}
    ~ModuleTemplates() {
        // A template found by byCaption is reached through the loaded library, so this object has
        // to outlive every use of it.
        if (library_)
            ::dlclose(library_);
    }
    // A copy would close the same library handle a second time.
    ModuleTemplates(const ModuleTemplates&) = delete;
    ModuleTemplates& operator=(const ModuleTemplates&) = delete;

    // Asks the module's exported function for its descriptor and returns the first dialog whose
    // caption matches exactly. A library that did not load, a missing symbol, a null descriptor
    // and an unknown caption all give nullptr, so callers need one check.
    const tz::DialogTemplate* byCaption(const std::string& caption) const {
        if (!library_)
            return nullptr;
        using Get = const tz::ModuleDescriptor* (*)();
        auto get = reinterpret_cast<Get>(::dlsym(library_, tz::kDescriptorSymbol));
        const tz::ModuleDescriptor* d = get ? get() : nullptr;
        for (std::size_t i = 0; d && i < d->dialogCount; ++i)
            if (d->dialogs[i].caption && caption == d->dialogs[i].caption)
                return &d->dialogs[i];
        return nullptr;
    }

private:
    void* library_;
};

// Where a template's rectangle stands in the window's picture: both edges through the base
// units, x by base over 4 and y by base over 8, from the client area's corner.
Box expectedBox(const tz::DialogItemTemplate& item, const Layout& l) {
    // The size is the difference of two scaled edges, not a scaled size, because integer division
    // drops fractions at different places. With x 1, cx 1 and baseX 7 the edges are 7/4 = 1 and
    // 14/4 = 3, so the width is 2, while cx alone would give 1. Multiplying before dividing
    // matters for the same reason.
    const int left = item.x * l.baseX / 4, top = item.y * l.baseY / 8;
    const int right = (item.x + item.cx) * l.baseX / 4, bottom = (item.y + item.cy) * l.baseY / 8;
    return Box{l.client.x + left, l.client.y + top, right - left, bottom - top};
}

// Names a control in failure messages, for example: 1 push "OK" at 10,20 80x24.
std::string describe(const LayoutControl& c) {
    return std::to_string(c.id) + " " + c.part + " \"" + c.text + "\" at " + std::to_string(c.rect.x) + "," +
           std::to_string(c.rect.y) + " " + std::to_string(c.rect.w) + "x" + std::to_string(c.rect.h);
}

// Tells whether a caption leaves any ink to look for. The ampersand marks the hot letter and a
// space draws nothing, so "&OK" counts as a label, while "&", " " and an empty text do not.
bool hasLabel(const std::string& text) {
    for (char c : text)
        if (c != '&' && c != ' ')
            return true;
    return false;
}

// Black lines all along the edges of a frame (the corners of a push button are cut).
void expectFrame(const Picture& p, const Box& r, int cut, const std::string& what) {
    // The last column is r.x + r.w - 1, because w is a size. With x 0, w 10 and cut 1 the loop
    // covers 1 to 8 and leaves out both corner pixels.
    for (int x = r.x + cut; x < r.x + r.w - cut; ++x) {
        EXPECT_TRUE(p.isBlack(x, r.y)) << what << ": top edge at x " << x;
        EXPECT_TRUE(p.isBlack(x, r.y + r.h - 1)) << what << ": bottom edge at x " << x;
    }
    for (int y = r.y + cut; y < r.y + r.h - cut; ++y) {
        EXPECT_TRUE(p.isBlack(r.x, y)) << what << ": left edge at y " << y;
        EXPECT_TRUE(p.isBlack(r.x + r.w - 1, y)) << what << ": right edge at y " << y;
    }
}

// The control is drawn where its rectangle says: its frame on the edges, its text inside.
void expectDrawn(const Picture& p, const LayoutControl& c, int lineHeight) {
    const Box& r = c.rect;
    const std::string what = describe(c);
    const Box inner{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
    if (c.part == "push" || c.part == "default") {
        expectFrame(p, r, 1, what);
        if (c.part == "default")
            expectFrame(p, Box{r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 1, what + " (its second line)");
        if (hasLabel(c.text)) {
            EXPECT_GT(p.countOther(inner, kButtonFace, kWhite), 0) << what << ": no text on the face";
        }
    } else if (c.part == "edit" || c.part == "list") {
        expectFrame(p, r, 0, what);
        if (!c.rows.empty() || !c.text.empty()) {
            EXPECT_GT(p.countOther(Box{r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kWhite, kWhite), 0)
                << what << ": empty inside";
        }
    } else if (c.part == "group") {
        // Its frame starts half a line down; the caption stands over the top line.
        const int top = r.y + lineHeight / 2;
        for (int y = top; y < r.y + r.h; ++y) {
            EXPECT_TRUE(p.isBlack(r.x, y)) << what << ": left edge at y " << y;
            EXPECT_TRUE(p.isBlack(r.x + r.w - 1, y)) << what << ": right edge at y " << y;
        }
        for (int x = r.x; x < r.x + r.w; ++x)
            EXPECT_TRUE(p.isBlack(x, r.y + r.h - 1)) << what << ": bottom edge at x " << x;
        EXPECT_TRUE(p.isBlack(r.x + 1, top) && p.isBlack(r.x + r.w - 2, top)) << what << ": top line";
        if (hasLabel(c.text)) {
            EXPECT_GT(p.countOther(Box{r.x + 1, r.y, r.w - 2, lineHeight}, kWhite, kWhite), 0)
                << what << ": no caption";
        }
    } else if (c.part == "black") {
        EXPECT_TRUE(p.isBlack(r.x + r.w / 2, r.y + r.h / 2)) << what;
        EXPECT_TRUE(p.isBlack(r.x, r.y)) << what;
        EXPECT_TRUE(p.isBlack(r.x + r.w - 1, r.y + r.h - 1)) << what;
    } else if (c.part == "check" || c.part == "radio") {
        // The box or circle at the left, the label right of it.
        const Box mark{r.x, r.y, std::min(r.w, lineHeight), r.h};
        EXPECT_GT(p.countOther(mark, kWhite, kWhite), 0) << what << ": no mark";
        if (hasLabel(c.text)) {
            EXPECT_GT(p.countOther(Box{r.x + lineHeight, r.y, r.w - lineHeight, r.h}, kWhite, kWhite), 0)
                << what << ": no label";
        }
    } else if (c.part == "text") {
        if (hasLabel(c.text)) {
            EXPECT_GT(p.countOther(r, kWhite, kWhite), 0) << what << ": no text";
        }
    } else {
        ADD_FAILURE() << what << ": a part the test does not know";
    }
}

TEST_F(TazleInXvfb, TheHostIsDrawnWhereItsLayoutSays) {
    ASSERT_TRUE(start());
    const Layout& l = shot->layout;
    EXPECT_TRUE(l.active);
    // A picture of the whole window, with its frame and caption bar.
    EXPECT_EQ(shot->picture.width(), l.width);
    EXPECT_EQ(shot->picture.height(), l.height);
    EXPECT_GT(shot->picture.countOther(Box{l.client.x, 0, l.client.w, l.client.y}, Rgb{0, 0, 128}, Rgb{0, 0, 0}), 0)
        << "no caption text";
    ASSERT_NE(l.findText("D:\\SRC"), nullptr);
    ASSERT_NE(l.findText("Quit"), nullptr);
    // The host lays itself out in cells: every control stands on the grid of the base units.
    for (const LayoutControl& c : l.controls) {
        SCOPED_TRACE(describe(c));
        EXPECT_EQ((c.rect.x - l.client.x) % l.baseX, 0);
        EXPECT_EQ((c.rect.y - l.client.y) % l.baseY, 0);
        EXPECT_EQ(c.rect.w % l.baseX, 0);
        EXPECT_EQ(c.rect.h % l.baseY, 0);
        expectDrawn(shot->picture, c, l.baseY);
    }
    const LayoutControl* source = l.find(301);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->focused);
    EXPECT_EQ(source->rows.size(), 4u);  // "..", then the three files
}

TEST_F(TazleInXvfb, TheHostFollowsItsWindowsSize) {
    ASSERT_TRUE(start());
    const int width = shot->layout.width, height = shot->layout.height;
    ASSERT_TRUE(x->xdotool(
        {"search", "--name", "^Tazle$", "windowsize", std::to_string(width + 200), std::to_string(height + 100)}));
    // The screen takes the new size in whole cells, and the host lays itself out over it.
    ASSERT_TRUE(waitForWindow([&](const Layout& l) { return l.caption == "Tazle" && l.width > width + 150; }));
    const Layout& l = shot->layout;
    EXPECT_LE(l.width, width + 200);
    EXPECT_GT(l.height, height + 50);
    EXPECT_EQ(shot->picture.width(), l.width);
    EXPECT_EQ(shot->picture.height(), l.height);
    const LayoutControl* quit = l.findText("Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->rect.x + quit->rect.w, l.client.x + l.client.w) << "Quit stands at the right edge";
    for (const LayoutControl& c : l.controls) {
        SCOPED_TRACE(describe(c));
        expectDrawn(shot->picture, c, l.baseY);
    }
}

struct FrontEndCase {
    const char* button;  // on the host's row of buttons
    const char* module;  // the file of the module it starts
};

// Joins the fixture with the parameter, so each front-end is tested with a fresh server and a
// fresh tazle.
class FrontEndDialog : public TazleInXvfb, public ::testing::WithParamInterface<FrontEndCase> {};

// The shot's window drawn as template t lays it out: its client area the template's size, its
// frame around it, and every visible control, in template order, where the template puts it.
void expectDrawnAsTemplate(const Shot& shot, const tz::DialogTemplate& t) {
    const Layout& l = shot.layout;
    // The window: its client area is the template's size, its frame and caption bar around it.
    EXPECT_EQ(l.client.w, t.cx * l.baseX / 4);
    EXPECT_EQ(l.client.h, t.cy * l.baseY / 8);
    EXPECT_EQ(shot.picture.width(), l.width);
    EXPECT_EQ(shot.picture.height(), l.height);
    for (int y = 0; y < l.height; ++y)
        ASSERT_TRUE(shot.picture.isBlack(0, y) && shot.picture.isBlack(l.width - 1, y)) << "the frame at y " << y;
    // Every visible control of the template, in template order, at the place the template gives.
    std::size_t next = 0;
    for (std::size_t i = 0; i < t.itemCount; ++i) {
        const tz::DialogItemTemplate& item = t.items[i];
        if (!(item.style & 0x10000000L))  // not WS_VISIBLE
            continue;
        ASSERT_LT(next, l.controls.size()) << "item " << i << " is not drawn";
        const LayoutControl& drawn = l.controls[next++];
        SCOPED_TRACE(describe(drawn));
        EXPECT_EQ(drawn.id, static_cast<int>(item.id));
        const Box want = expectedBox(item, l);
        EXPECT_EQ(drawn.rect.x, want.x);
        EXPECT_EQ(drawn.rect.y, want.y);
        EXPECT_EQ(drawn.rect.w, want.w);
        EXPECT_EQ(drawn.rect.h, want.h);
        expectDrawn(shot.picture, drawn, l.baseY);
    }
    EXPECT_EQ(next, l.controls.size());
}

TEST_P(FrontEndDialog, IsDrawnAtItsTemplatesGeometry) {
    const FrontEndCase& c = GetParam();
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn(c.button));
    ASSERT_TRUE(waitForWindow([](const Layout& l) { return l.caption != "Tazle" && l.active && !l.controls.empty(); }));
    const Layout& l = shot->layout;
    SCOPED_TRACE(l.caption);
    ModuleTemplates module(dir / "modules" / c.module);
    const tz::DialogTemplate* t = module.byCaption(l.caption);
    ASSERT_NE(t, nullptr) << "no template of " << c.module << " has the caption " << l.caption;
    expectDrawnAsTemplate(*shot, *t);
}

// The button's name becomes the test's name. Google Test accepts letters, digits and underscores
// there, and the names must differ, which these four do.
INSTANTIATE_TEST_SUITE_P(EveryFrontEnd, FrontEndDialog,
                         ::testing::Values(FrontEndCase{"PKZip", "tzlpkz.exe"}, FrontEndCase{"PKUnZip", "tzlpkuz.exe"},
                                           FrontEndCase{"LHarc", "tzllha.exe"}, FrontEndCase{"UnLHarc", "tzlulha.exe"}),
                         [](const auto& info) { return std::string(info.param.button); });

// The host's own "Edit Button" dialog, opened with F4 and a button, is drawn at its template's
// geometry as the front-ends' dialogs are, and a label typed there names the button.
TEST_F(TazleInXvfb, EditButtonIsDrawnAtItsTemplatesGeometryAndNamesTheButton) {
    writeSettings(
        "rows 1\n"
        "entry 0 4 0 0 0 \"\" pkzip -edited\n");
    ASSERT_TRUE(start());
    ASSERT_TRUE(x->key("F4"));
    auto statusSays = [](const std::string& text) {
        return [text](const Layout& l) {
            const LayoutControl* status = l.find(320);
            return l.caption == "Tazle" && status && status->text.find(text) != std::string::npos;
        };
    };
    ASSERT_TRUE(waitForWindow(statusSays("Choose the button to edit")));
    ASSERT_TRUE(clickOn("pkzip -edited"));
    ASSERT_TRUE(waitForCaption("Edit Button"));
    expectDrawnAsTemplate(*shot, tz::host::editButtonTemplate());
    const LayoutControl* label = shot->layout.find(tz::host::kEditLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->focused);
    ASSERT_TRUE(x->xdotool({"type", "Rec"}));
    ASSERT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* field = l.find(tz::host::kEditLabel);
        return l.caption == "Edit Button" && field && field->text == "Rec";
    }));
    ASSERT_TRUE(clickOn("OK"));
    ASSERT_TRUE(waitGone("Edit Button"));
    ASSERT_TRUE(waitForWindow([](const Layout& l) { return l.caption == "Tazle" && l.findText("Rec"); }));
    EXPECT_EQ(tz::test::readText(dir / "tazle.ini"), "rows 1\nentry 0 4 0 0 0 \"Rec\" pkzip -edited\n");
}

TEST_F(TazleInXvfb, AHotKeyFiresOnTheRealReleaseOfItsKey) {
    // Ctrl+F7 starts the recorder; the trap acts on the key's release, not on its press.
    writeSettings(
        "rows 1\n"
        "entry 0 4 1 118 4 \"Recorder\" pkzip -hot\n");
    ASSERT_TRUE(start());
    const Layout& host = shot->layout;
    ASSERT_TRUE(x->xdotool({"mousemove", "--sync", std::to_string(host.screenX + host.width / 2),
                            std::to_string(host.screenY + host.height / 2)}));
    ASSERT_TRUE(x->xdotool({"keydown", "ctrl", "keydown", "F7"}));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(records().empty()) << "started on the press";
    EXPECT_FALSE(fs::exists(dir / "shots" / "program-1.txt"));
    ASSERT_TRUE(x->xdotool({"keyup", "F7"}));
    auto program = waitForProgram([](const std::string& t) { return t.find("Exit status 3") != std::string::npos; });
    ASSERT_TRUE(x->xdotool({"keyup", "ctrl"}));
    ASSERT_TRUE(program.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt");
    EXPECT_NE(program->find("program pkzip -hot"), std::string::npos) << *program;
    EXPECT_NE(program->find("PKZIP stand-in output"), std::string::npos) << *program;
    auto log = records();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].argv, (std::vector<std::string>{"pkzip", "-hot"}));
}

TEST_F(TazleInXvfb, AClickOnOkInPkzipsDialogMakesTheArchive) {
    // The real pkzip stand-in, not the recorder.
    fs::remove(dir / "bin" / "pkzip");
    fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "pkzip", dir / "bin" / "pkzip");
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn("PKZip"));
    ASSERT_TRUE(waitForCaption("Setup PKZip"));
    const LayoutControl* ok = shot->layout.find(1);  // IDOK
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(clickOn(*ok));
    auto program = waitForProgram([](const std::string& t) { return t.find("Exit status 0") != std::string::npos; });
    ASSERT_TRUE(program.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt");
    EXPECT_NE(program->find("Enter or Esc closes this window"), std::string::npos) << *program;
    EXPECT_TRUE(waitGone("Setup PKZip"));
    ASSERT_TRUE(fs::exists(dir / "dst" / "tmp.ZIP"));
    const auto listing = tz::test::runProgram({"unzip", "-l", (dir / "dst" / "tmp.ZIP").string()});
    EXPECT_NE(listing.out.find("ALPHA.TXT"), std::string::npos) << listing.out;
    // Enter in the program's window closes it; the host shows the new archive.
    ASSERT_TRUE(x->key("Return"));
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (fs::exists(dir / "shots" / "program-1.txt") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(fs::exists(dir / "shots" / "program-1.txt"));
    EXPECT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* dst = l.caption == "Tazle" ? l.find(311) : nullptr;
        if (!dst)
            return false;
        for (const auto& row : dst->rows)
            if (row.starts_with("TMP.ZIP") || row.starts_with("tmp.ZIP"))
                return true;
        return false;
    }));
}

TEST_F(TazleInXvfb, AProgramsQuestionIsAnsweredWithKeysTypedInItsWindow) {
    fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "tazle-prompter", dir / "bin" / "tazle-prompter");
    writeSettings(
        "rows 1\n"
        "entry 0 5 0 0 0 \"Ask\" tazle-prompter A.TXT\n");
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn("Ask"));
    auto asking =
        waitForProgram([](const std::string& t) { return t.find("Overwrite A.TXT (y/n)?") != std::string::npos; });
    ASSERT_TRUE(asking.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt");
    EXPECT_NE(asking->find("foot Running"), std::string::npos) << *asking;
    // Over the program's window the keys go to the program: "q" would be Quit's letter in the host.
    std::istringstream lines(*asking);
    std::string line;
    int px = 0, py = 0, width = 0, height = 0;
    while (std::getline(lines, line))
        if (line.starts_with("at "))
            std::sscanf(line.c_str(), "at %d %d size %d %d", &px, &py, &width, &height);
    ASSERT_GT(width, 0) << *asking;
    ASSERT_TRUE(x->xdotool({"mousemove", "--sync", std::to_string(px + width / 2), std::to_string(py + height / 2)}));
    ASSERT_TRUE(x->xdotool({"type", "qy"}));
    ASSERT_TRUE(x->xdotool({"key", "BackSpace", "BackSpace", "y", "Return"}));
    auto answered = waitForProgram([](const std::string& t) { return t.find("Exit status 0") != std::string::npos; });
    ASSERT_TRUE(answered.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt");
    EXPECT_NE(answered->find("answer: y"), std::string::npos) << *answered;
    // Once it has ended, Esc closes its window; the host is still there.
    ASSERT_TRUE(x->key("Escape"));
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (fs::exists(dir / "shots" / "program-1.txt") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(fs::exists(dir / "shots" / "program-1.txt"));
    EXPECT_TRUE(waitForCaption("Tazle"));
}

// Closing the window of a program that ignores SIGTERM ends it all the same: SIGKILL follows
// after the grace, and the window stays to say so.
TEST_F(TazleInXvfb, ClosingAProgramsWindowEndsItEvenWhenItIgnoresSigterm) {
    tz::test::writeStubbornProgram(dir / "bin" / "stubborn");
    writeSettings(
        "rows 1\n"
        "entry 0 5 0 0 0 \"Stubborn\" stubborn\n");
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn("Stubborn"));
    auto running =
        waitForProgram([](const std::string& t) { return t.find("stubborn is running") != std::string::npos; });
    ASSERT_TRUE(running.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt");
    const std::string closer = std::string(TAZLE_BIN_DIR) + "/tazle-wm-close";
    ASSERT_EQ(tz::test::runProgram({closer, "stubborn"}, {"DISPLAY=" + x->display()}).status, 0);
    auto ending =
        waitForProgram([](const std::string& t) { return t.find("foot Ending - SIGTERM sent") != std::string::npos; });
    ASSERT_TRUE(ending.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt");
    auto killed =
        waitForProgram([](const std::string& t) { return t.find("Ended by signal 9 (SIGKILL)") != std::string::npos; });
    ASSERT_TRUE(killed.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt");
    ASSERT_TRUE(x->key("Escape"));
    EXPECT_TRUE(waitForCaption("Tazle"));
}

// Every entry below `root`, with a file's contents: equal only when nothing changed.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).generic_string();
        tree[name] = e.is_symlink() ? "link" : e.is_directory() ? "dir" : tz::test::readText(e.path());
    }
    return tree;
}

// Closing pkunzip's window while it places its files: the stand-in takes them back and ends by
// SIGTERM; the target is as it was.
TEST_F(TazleInXvfb, ClosingPkunzipsWindowWhileItPlacesFilesLeavesTheTargetAsItWas) {
    constexpr int kFiles = 100000;  // placing them takes seconds
    const fs::path target = dir / "out";
    const auto made = tz::test::runProgram({"/usr/bin/python3", "-c",
                                            "import sys, zipfile\n"
                                            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                            "    for i in range(int(sys.argv[2])):\n"
                                            "        z.writestr('d%03d/f%06d.txt' % (i // 1000, i), 'member %d' % i)\n",
                                            (dir / "MANY.ZIP").string(), std::to_string(kFiles)},
                                           {});
    ASSERT_EQ(made.status, 0) << made.out;
    fs::create_directories(target / "d000");
    std::ofstream(target / "mine.txt") << "mine";
    std::ofstream(target / "d000" / "f000000.txt") << "the user's";  // replaced first
    const auto before = treeOf(target);
    writeSettings(
        "rows 1\n"
        "entry 0 5 0 0 0 \"Extract\" pkunzip -o -d D:\\MANY.ZIP D:\\OUT\n");
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn("Extract"));
    const fs::path late = target / "d010" / "f010000.txt";
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (!fs::exists(late) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(fs::exists(late));
    const std::string closer = std::string(TAZLE_BIN_DIR) + "/tazle-wm-close";
    ASSERT_EQ(tz::test::runProgram({closer, "pkunzip -o -d D:\\MANY.ZIP D:\\OUT"}, {"DISPLAY=" + x->display()}).status,
              0);
    auto ended = waitForProgram([](const std::string& t) { return t.find("Ended by signal") != std::string::npos; });
    ASSERT_TRUE(ended.has_value()) << tz::test::readText(dir / "shots" / "program-1.txt");
    EXPECT_NE(ended->find("Ended by signal 15 (SIGTERM)"), std::string::npos) << *ended;
    EXPECT_TRUE(treeOf(target) == before);
    ASSERT_TRUE(x->key("Escape"));
    EXPECT_TRUE(waitForCaption("Tazle"));
}

TEST_F(TazleInXvfb, QuitEndsTazleAndEveryWindowWithStatusZero) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn("Quit"));
    // Collects the exit status itself, with no value if tazle is still running when the patience
    // is used up.
    const auto status = tz::test::waitProgram(pid, kPatience);
    ASSERT_TRUE(status.has_value()) << "tazle still runs";
    pid = 0;
    EXPECT_EQ(*status, 0) << tz::test::readText(dir / "tazle.log");
    // A clean end prints nothing at all, so a warning or a sanitizer's report fails the test even
    // when the status is 0.
    EXPECT_EQ(tz::test::readText(dir / "tazle.log"), "");
    // The driver has to remove its windows' files on the way out; a leftover layout would mean a
    // window that was never closed.
    EXPECT_TRUE(layouts().empty());
}

TEST_F(TazleInXvfb, ClosingADialogsWindowIsCancelAndClosingTheHostsEndsTazle) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn("PKZip"));
    ASSERT_TRUE(waitForCaption("Setup PKZip"));
    const std::string closer = std::string(TAZLE_BIN_DIR) + "/tazle-wm-close";
    ASSERT_EQ(tz::test::runProgram({closer, "Setup PKZip"}, {"DISPLAY=" + x->display()}).status, 0);
    ASSERT_TRUE(waitGone("Setup PKZip"));
    EXPECT_TRUE(waitForCaption("Tazle"));
    // Leaves time for a wrongly started archiver to write its record before its absence is
    // checked.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(records().empty()) << "the dialog's close box started the archiver";
    // The same request to the host's window has to end the program normally, with status 0 and not
    // by a signal.
    ASSERT_EQ(tz::test::runProgram({closer, "Tazle"}, {"DISPLAY=" + x->display()}).status, 0);
    const auto status = tz::test::waitProgram(pid, kPatience);
    ASSERT_TRUE(status.has_value()) << "tazle still runs";
    pid = 0;
    EXPECT_EQ(*status, 0) << tz::test::readText(dir / "tazle.log");
}

TEST_F(TazleInXvfb, EscInAFrontEndsDialogStartsNothing) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn("PKZip"));
    ASSERT_TRUE(waitForCaption("Setup PKZip"));
    const Layout& l = shot->layout;
    ASSERT_TRUE(
        x->xdotool({"mousemove", "--sync", std::to_string(l.screenX + l.width / 2), std::to_string(l.screenY + 4)}));
    ASSERT_TRUE(x->key("Escape"));
    ASSERT_TRUE(waitGone("Setup PKZip"));
    EXPECT_TRUE(waitForCaption("Tazle"));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(fs::exists(dir / "shots" / "program-1.txt"));
}

// Stands outside the fixture because it needs no X server: the display it names is meant not to
// exist.
TEST(TazleGui, SaysSoWhenNoDisplayCanBeOpened) {
    char pattern[] = "/tmp/tzgui-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    // SDL is held to its x11 driver, so it cannot pick another one and open a window on the
    // desktop of whoever runs the test.
    const auto r = tz::test::runProgram({std::string(TAZLE_BIN_DIR) + "/tazle", "--gui", "--settings",
                                         (dir / "tazle.ini").string(), "--modules", TAZLE_MODULE_DIR, dir.string()},
                                        {"DISPLAY=:9999", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"});
    std::error_code ec;
    // The result is already held in r, so the directory can go before the checks.
    fs::remove_all(dir, ec);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("tazle: no display can be opened"), std::string::npos) << r.out;
}

// The terminal tazle links none of SDL's libraries: --gui starts tazle-gui from its own
// directory, and says so plainly where that is missing.
TEST(TazleGui, IsAProgramOfItsOwnThatTazleHandsOver) {
    const auto needed = tz::test::runProgram({"/usr/bin/readelf", "-d", std::string(TAZLE_BIN_DIR) + "/tazle"});
    ASSERT_EQ(needed.status, 0) << needed.out;
    EXPECT_NE(needed.out.find("(NEEDED)"), std::string::npos) << needed.out;
    EXPECT_EQ(needed.out.find("SDL"), std::string::npos) << needed.out;

    char pattern[] = "/tmp/tzgui-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    fs::copy_file(fs::path(TAZLE_BIN_DIR) / "tazle", dir / "tazle");
    const auto r =
        tz::test::runProgram({(dir / "tazle").string(), "--gui", "--settings", (dir / "tazle.ini").string()});
    std::error_code ec;
    fs::remove_all(dir, ec);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("tazle: this tazle was built without the graphical driver"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The host's panels with many files, and the ways a mouse works them.
class HostPanelsInXvfb : public TazleInXvfb {
protected:
    void SetUp() override {
        TazleInXvfb::SetUp();
        // A skip or a fatal failure in the base SetUp merely returns from it, so it has to be
        // asked for here; otherwise the files would be written with no directory made for them.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Forty files in each panel make the lists longer than their windows. With "..", the three
        // files and LETTERS the source has 45 rows; the destination has 40 and "..", which is 41.
        for (int i = 0; i < 40; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "FILE%02d.TXT", i);
            std::ofstream(dir / "src" / name) << i << "\n";
            std::ofstream(dir / "dst" / name) << i << "\n";
        }
        fs::create_directories(dir / "src" / "LETTERS");
        std::ofstream(dir / "src" / "LETTERS" / "DEAR.TXT") << "dear\n";
    }

    // A list of the host's, as last seen (the shot must be the host's).
    const LayoutControl& list(int id) const {
        const LayoutControl* c = shot->layout.find(id);
        if (!c)
            throw std::runtime_error("the shot holds no control " + std::to_string(id));
        return *c;
    }
    // The screen's pixel in the middle of a list's row (counted from its top row shown).
    std::pair<int, int> rowPoint(int id, int row) const {
        const LayoutControl& l = list(id);
        return {shot->layout.screenX + l.rect.x + l.rect.w / 3,
                shot->layout.screenY + l.rect.y + 1 + row * shot->layout.baseY + shot->layout.baseY / 2};
    }
    bool waitForList(int id, const std::function<bool(const LayoutControl&)>& ready) {
        return waitForWindow([&](const Layout& l) {
            const LayoutControl* c = l.caption == "Tazle" ? l.find(id) : nullptr;
            return c && ready(*c);
        });
    }
};

constexpr int kSourceList = 301;
constexpr int kDestinationList = 311;

TEST_F(HostPanelsInXvfb, TheWheelScrollsAListWithoutMovingItsCaret) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForList(kSourceList, [](const LayoutControl& c) { return c.rows.size() == 45; }));
    EXPECT_EQ(list(kSourceList).top, 0);
    // Copied by value, because the next wait replaces the layout it comes from.
    const int caret = list(kSourceList).caret;
    const auto [px, py] = rowPoint(kSourceList, 2);
    // In X a turn of the wheel arrives as a click: button 5 is down and button 4 is up.
    ASSERT_TRUE(x->xdotool({"mousemove", "--sync", std::to_string(px), std::to_string(py), "click", "5"}));
    ASSERT_TRUE(waitForList(kSourceList, [](const LayoutControl& c) { return c.top > 0; }));
    // One notch moves the list by three rows, while the caret stays on its row even when that row
    // scrolls out of view.
    EXPECT_EQ(list(kSourceList).top, 3);
    EXPECT_EQ(list(kSourceList).caret, caret);
    // The pointer still rests over the list, so the wheel needs no new move.
    ASSERT_TRUE(x->xdotool({"click", "4"}));
    EXPECT_TRUE(waitForList(kSourceList, [](const LayoutControl& c) { return c.top == 0; }));
}

TEST_F(HostPanelsInXvfb, ADragThroughAListOfOneSelectionMovesTheSelectionWithThePointer) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForList(kDestinationList, [](const LayoutControl& c) { return c.rows.size() == 41; }));
    const auto [x0, y0] = rowPoint(kDestinationList, 1);
    const auto [x1, y1] = rowPoint(kDestinationList, 4);
    ASSERT_TRUE(x->xdotool({"mousemove", "--sync", std::to_string(x0), std::to_string(y0), "mousedown", "1"}));
    ASSERT_TRUE(
        waitForList(kDestinationList, [](const LayoutControl& c) { return c.selected.size() > 1 && c.selected[1]; }));
    for (int y = y0 + 2; y <= y1; y += 4)
        ASSERT_TRUE(x->xdotool({"mousemove", "--sync", std::to_string(x1), std::to_string(y)}));
    ASSERT_TRUE(x->xdotool({"mouseup", "1"}));
    ASSERT_TRUE(
        waitForList(kDestinationList, [](const LayoutControl& c) { return c.selected.size() > 4 && c.selected[4]; }));
    const LayoutControl& l = list(kDestinationList);
    for (std::size_t i = 0; i < l.selected.size(); ++i) EXPECT_EQ(l.selected[i], i == 4) << l.rows[i];
}

TEST_F(HostPanelsInXvfb, ADoubleClickOnADirectoryOpensIt) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForList(
        kSourceList, [](const LayoutControl& c) { return c.rows.size() > 1 && c.rows[1].starts_with("LETTERS"); }));
    const auto [px, py] = rowPoint(kSourceList, 1);
    ASSERT_TRUE(x->xdotool({"mousemove", "--sync", std::to_string(px), std::to_string(py), "click", "--repeat", "2",
                            "--delay", "80", "1"}));
    EXPECT_TRUE(waitForWindow([](const Layout& l) {
        const LayoutControl* path = l.find(300);
        const LayoutControl* files = l.find(kSourceList);
        return path && files && path->text == "D:\\SRC\\LETTERS" && files->rows.size() == 2 &&
               files->rows[1].starts_with("DEAR.TXT");
    }));
}

TEST_F(HostPanelsInXvfb, AClickOnTheHostWhileADialogIsOpenLeavesTheKeyboardWithTheDialog) {
    ASSERT_TRUE(start());
    // Worked out while the shot is still the host's; once the dialog is up, list() would look for
    // this control in the dialog.
    const auto [px, py] = rowPoint(kSourceList, 3);
    ASSERT_TRUE(clickOn("PKZip"));
    ASSERT_TRUE(waitForCaption("Setup PKZip"));
    ASSERT_TRUE(x->click(px, py));
    // The next wait could be satisfied at once by the dialog's state from before the click, so the
    // click gets time to do its damage first.
    std::this_thread::sleep_for(300ms);
    // The owner is disabled while its dialog runs: the dialog stays active and takes the keys.
    ASSERT_TRUE(waitForCaption("Setup PKZip"));
    // Escape closing the dialog shows that the keys really reach it, beyond what its active mark
    // says.
    ASSERT_TRUE(x->key("Escape"));
    EXPECT_TRUE(waitGone("Setup PKZip"));
    EXPECT_TRUE(waitForCaption("Tazle"));
}

}  // namespace
