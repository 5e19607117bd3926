// The host's hot keys and buttons as a person uses them through tazle: what the status line says
// after a key is programmed, the "Edit Button" dialog (label, command, clearing the hot key), and
// no hot key firing while one of the host's own dialogs is open.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/settings.h"
#include "support/child_process.h"
#include "support/module_dir.h"
#include "tools/recorder_log.h"

namespace {

namespace fs = std::filesystem;

class HostHotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tz-hotkeys-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        tz::test::linkModules(TAZLE_MODULE_DIR, root / "modules");
        for (const char* d : {"src", "dst", "bin"}) fs::create_directories(root / d);
        std::ofstream(root / "src" / "LETTER.TXT") << "dear";
        for (const char* p : {"pkzip", "pkunzip", "lharc"})
            fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "tazle-recorder", root / "bin" / p);
    }
    void TearDown() override {
        if (!root.empty())
            fs::remove_all(root);
    }

    void writeSettings(const std::string& text) { std::ofstream(root / "tazle.ini") << text; }

    // Runs the script on a screen wide enough for the whole status line.
    tz::test::ProgramResult run(const std::string& text) {
        std::ofstream(root / "script.txt") << "resize 200 32\n" << text;
        return tz::test::runProgram(
            {std::string(TAZLE_BIN_DIR) + "/tazle", "--check-memory", "--headless", "--script",
             (root / "script.txt").string(), "--drive", "D=" + root.string(), "--settings",
             (root / "tazle.ini").string(), "--modules", (root / "modules").string(), "D:\\SRC", "D:\\DST"},
            {"RECORDER_LOG=" + (root / "log.txt").string(), "PATH=" + (root / "bin").string() + ":/usr/bin:/bin"});
    }

    // The arguments of every program started, one list a start.
    std::vector<std::vector<std::string>> started() const {
        std::vector<std::vector<std::string>> all;
        for (const auto& record : tz::test::readRecorderLog(root / "log.txt")) all.push_back(record.args());
        return all;
    }

    tz::host::HostSettings saved() const {
        std::string error;
        auto s = tz::host::loadSettings(root / "tazle.ini", &error);
        EXPECT_TRUE(s) << error;
        return s ? *s : tz::host::HostSettings{};
    }

    // The screens a script printed, each as one text.
    static std::vector<std::string> screens(const std::string& out) {
        std::vector<std::string> all;
        std::istringstream in(out);
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (line == "--- screen") {
                all.emplace_back();
                inside = true;
            } else if (line == "---") {
                inside = false;
            } else if (inside) {
                all.back() += line + "\n";
            }
        }
        return all;
    }

    fs::path root;
};

// A key programmed in the "Program Hot Keys" dialog: the entry that shares it by the trap's rule
// (rows in order, entries in order within a row; the first entry whose modifiers are held fires)
// is named on the status line with the one of the two that fires, and a key without Alt or Ctrl
// is told to fire in every field. The key is taken in every case, and the one named fires.
TEST_F(HostHotKeys, TheStatusLineNamesTheEntryThatSharesTheKeyJustGivenAndWhichOneFires) {
    struct Case {
        const char* name;
        std::string settings;
        int button;                      // of row 1
        std::string keys;                // in the dialog
        std::string note;                // empty: none
        std::string fire;                // the key pressed afterwards
        std::vector<std::string> fired;  // the arguments of what it started
    };
    const std::string ctrlF6 = "press ctrl\nkey F6\nrelease ctrl\n";
    const std::string two = "entry 0 1 0 0 0 \"Two\" lharc two\n";
    const std::string notBare = "Without Alt or Ctrl";
    const Case cases[] = {
        {"the same key before it",
         "rows 2\nentry 0 0 1 117 4 \"One\" lharc one\n" + two,
         1361,
         ctrlF6,
         "Ctl F6 is also on One (row 1): One fires, not this one.",
         "ctrl+F6",
         {"one"}},
        {"the same key after it",
         "rows 2\nentry 0 0 0 0 0 \"Two\" lharc two\nentry 0 1 1 117 4 \"One\" lharc one\n",
         1360,
         ctrlF6,
         "Ctl F6 is also on One (row 1): this one fires, not One.",
         "ctrl+F6",
         {"two"}},
        {"the same key in a later row",
         "rows 2\nentry 0 0 0 0 0 \"Two\" lharc two\nentry 1 3 1 117 4 \"One\" lharc one\n",
         1360,
         ctrlF6,
         "Ctl F6 is also on One (row 2): this one fires, not One.",
         "ctrl+F6",
         {"two"}},
        {"fewer modifiers before it",
         "rows 2\nentry 0 0 1 117 0 \"One\" lharc one\n" + two,
         1361,
         ctrlF6,
         "Ctl F6 overlaps F6 on One (row 1): One fires, not this one.",
         "ctrl+F6",
         {"one"}},
        {"a label-less entry before it",
         "rows 2\nentry 0 0 1 117 4 \"\" lharc one\n" + two,
         1361,
         ctrlF6,
         "Ctl F6 is also on lharc one (row 1): lharc one fires, not this one.",
         "ctrl+F6",
         {"one"}},
        {"other modifiers: each fires alone",
         "rows 2\nentry 0 0 1 117 1 \"One\" lharc one\n" + two,
         1361,
         ctrlF6,
         "",
         "ctrl+F6",
         {"two"}},
        {"an entry not in use",
         "rows 2\nentry 0 0 0 117 4 \"One\" lharc one\n" + two,
         1361,
         ctrlF6,
         "",
         "ctrl+F6",
         {"two"}},
        {"a bare letter",
         "rows 2\n" + two,
         1361,
         "key A\n",
         "Without Alt or Ctrl, A fires in every field of every dialog.",
         "A",
         {"two"}},
        {"Shift alone",
         "rows 2\n" + two,
         1361,
         "press shift\nkey A\nrelease shift\n",
         "Without Alt or Ctrl, Shift A fires in every field of every dialog.",
         "shift+A",
         {"two"}},
        {"a bare letter that another has",
         "rows 2\nentry 0 0 1 65 0 \"One\" lharc one\n" + two,
         1361,
         "key A\n",
         "A is also on One (row 1): One fires, not this one.   Without Alt or Ctrl, A fires in every field of every "
         "dialog.",
         "A",
         {"one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.settings);
        fs::remove(root / "log.txt");
        auto r = run("click 1381\nclick " + std::to_string(c.button) + "\nexpect \"Program Hot Keys\"\n" + c.keys +
                     "click 1\nscreen\nkey " + c.fire + "\nwait\n");
        ASSERT_EQ(r.status, 0) << r.out;
        auto all = screens(r.out);
        ASSERT_EQ(all.size(), 1u) << r.out;
        if (c.note.empty()) {
            EXPECT_EQ(all[0].find(" fires"), std::string::npos) << all[0];
        } else {
            EXPECT_NE(all[0].find("Row 1 of 2   " + c.note), std::string::npos) << all[0];
        }
        if (c.keys.find("ctrl") != std::string::npos) {
            EXPECT_EQ(all[0].find(notBare), std::string::npos) << all[0];
        }
        EXPECT_EQ(started(), std::vector<std::vector<std::string>>{c.fired}) << r.out;
        auto s = saved();
        ASSERT_EQ(s.rows.size(), 2u);
        const auto& given = s.rows[0][static_cast<std::size_t>(c.button - 1360)];
        EXPECT_TRUE(given.inUse);
        EXPECT_EQ(given.key, c.keys.find("F6") != std::string::npos ? 117 : 65);
    }
}

// The host's own message box ("Could not start ...") is modal: a hot key pressed while it is open
// starts nothing over it, and fires again once it is closed.
TEST_F(HostHotKeys, AHotKeyStartsNothingWhileTheHostsMessageBoxIsOpen) {
    writeSettings(
        "rows 1\n"
        "entry 0 0 1 118 4 \"PKZip\" TZLPKZ\n"
        "entry 0 1 1 119 4 \"Record\" lharc hot\n"
        "entry 0 4 0 0 0 \"Missing\" nosuch\n");
    auto r =
        run("click 1364\nexpect \"Could not start nosuch\"\nkey ctrl+F7\nkey ctrl+F8\nwait\nscreen\n"
            "key Enter\nwait\nkey ctrl+F7\nexpect \"Setup PKZip\"\nkey Esc\n");
    ASSERT_EQ(r.status, 0) << r.out;
    auto all = screens(r.out);
    ASSERT_EQ(all.size(), 1u) << r.out;
    EXPECT_NE(all[0].find("Could not start nosuch"), std::string::npos) << all[0];
    EXPECT_EQ(all[0].find("Setup PKZip"), std::string::npos) << all[0];
    EXPECT_TRUE(started().empty()) << r.out;
}

// F4 and a button: "Edit Button" gives an empty entry its label and command, saved at once; its
// button then starts it, also in the next run.
TEST_F(HostHotKeys, AnEmptyButtonGivenALabelAndACommandFromTheProgramStartsIt) {
    auto r =
        run("key F4\nexpect \"Choose the button to edit\"\nclick 1364\nexpect \"Edit Button\"\nexpect \"None\"\n"
            "set 101 \"Notes\"\nset 102 \" lharc l NOTES \"\nclick 1\nexpect \"Notes\"\nclick 1364\nwait\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(started(), (std::vector<std::vector<std::string>>{{"l", "NOTES"}})) << r.out;
    auto s = saved();
    ASSERT_EQ(s.rows.size(), 4u);
    EXPECT_EQ(s.rows[0][4], (tz::host::ButtonEntry{false, 0, 0, "Notes", "lharc l NOTES"}));
    EXPECT_EQ(s.rows[0][0].command, "TZLPKZ") << "the others as they were";
    EXPECT_TRUE(s.problems.empty());

    fs::remove(root / "log.txt");
    auto again = run("expect \"Notes\"\nclick 1364\nwait\n");
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(started(), (std::vector<std::vector<std::string>>{{"l", "NOTES"}})) << again.out;
}

TEST_F(HostHotKeys, ClearHotKeyLeavesTheEntryWithoutAKeyAndItsLabelAndCommand) {
    writeSettings("# mine\nrows 1\nentry 0 0 1 117 4 \"PKZip\" TZLPKZ\nentry 0 1 1 118 4 \"PKUnZip\" TZLPKUZ\n");
    auto r =
        run("expect \"Ctl F6\"\nkey F4\nclick 1360\nexpect \"Edit Button\"\nexpect \"Ctl F6\"\nclick 104\n"
            "expect \"None\"\nclick 1\nkey ctrl+F6\nwait\nscreen\n"
            "key ctrl+F7\nexpect \"Setup PKUnZip\"\nkey Esc\n");
    ASSERT_EQ(r.status, 0) << r.out;
    auto all = screens(r.out);
    ASSERT_EQ(all.size(), 1u) << r.out;
    EXPECT_EQ(all[0].find("Ctl F6"), std::string::npos) << "no key under the button\n" << all[0];
    EXPECT_EQ(all[0].find("Setup PKZip"), std::string::npos) << "Ctrl+F6 fires nothing\n" << all[0];
    EXPECT_NE(all[0].find("Ctl F7"), std::string::npos) << all[0];

    std::ifstream in(root / "tazle.ini");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "# mine\nrows 1\nentry 0 0 0 0 0 \"PKZip\" TZLPKZ\nentry 0 1 1 118 4 \"PKUnZip\" TZLPKUZ\n");
}

TEST_F(HostHotKeys, CancelInEditButtonChangesNothing) {
    writeSettings("rows 1\nentry 0 0 1 117 4 \"PKZip\" TZLPKZ\n");
    const std::string before = "rows 1\nentry 0 0 1 117 4 \"PKZip\" TZLPKZ\n";
    auto r =
        run("key F4\nclick 1360\nexpect \"Edit Button\"\nset 101 \"Other\"\nclick 104\nclick 2\nscreen\n"
            "key ctrl+F6\nexpect \"Setup PKZip\"\nkey Esc\n");
    ASSERT_EQ(r.status, 0) << r.out;
    auto all = screens(r.out);
    ASSERT_EQ(all.size(), 1u) << r.out;
    EXPECT_NE(all[0].find("PKZip"), std::string::npos) << all[0];
    EXPECT_EQ(all[0].find("Other"), std::string::npos) << all[0];
    std::ifstream in(root / "tazle.ini");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), before);
}

// A bare letter programmed as a hot key takes that letter from every field of the other
// programs; in the host's own dialog it is typed as any letter, and nothing opens over it.
TEST_F(HostHotKeys, ABareLetterHotKeyIsTypedInTheEditButtonFields) {
    writeSettings("rows 1\nentry 0 1 1 78 0 \"PKUnZip\" TZLPKUZ\n");  // N
    auto r =
        run("key F4\nclick 1364\nexpect \"Edit Button\"\nfocus 101\ntype \"NOTES\"\nfocus 102\n"
            "type \"LHARC N\"\nscreen\nclick 1\nwait\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    auto all = screens(r.out);
    ASSERT_EQ(all.size(), 2u) << r.out;
    EXPECT_EQ(all[0].find("Setup PKUnZip"), std::string::npos) << all[0];
    EXPECT_EQ(all[1].find("Setup PKUnZip"), std::string::npos) << all[1];
    auto s = saved();
    EXPECT_EQ(s.rows[0][4].label, "NOTES");
    EXPECT_EQ(s.rows[0][4].command, "LHARC N");
}

// A label longer than the dialog lets one type, written in the settings file by hand, is kept
// whole when only the command is changed.
TEST_F(HostHotKeys, EditButtonKeepsALongerLabelFromTheFileWhole) {
    const std::string label(40, 'L');
    writeSettings("rows 1\nentry 0 2 0 0 0 \"" + label + "\" lharc old\n");
    auto r = run("key F4\nclick 1362\nexpect \"Edit Button\"\nset 102 \"lharc new\"\nclick 1\n");
    ASSERT_EQ(r.status, 0) << r.out;
    auto s = saved();
    EXPECT_EQ(s.rows[0][2].label, label);
    EXPECT_EQ(s.rows[0][2].command, "lharc new");
}

TEST_F(HostHotKeys, F4AgainOrSetHotKeyEndsChoosingAButtonToEdit) {
    auto r =
        run("key F4\nexpect \"Choose the button to edit\"\nkey F4\nclick 1364\nscreen\n"
            "key F4\nclick 1381\nexpect \"Choose the button whose hot key to set\"\nscreen\nclick 1381\n");
    ASSERT_EQ(r.status, 0) << r.out;
    auto all = screens(r.out);
    ASSERT_EQ(all.size(), 2u) << r.out;
    EXPECT_EQ(all[0].find("Edit Button"), std::string::npos) << all[0];
    EXPECT_EQ(all[0].find("Choose the button"), std::string::npos) << all[0];
    EXPECT_EQ(all[1].find("Choose the button to edit"), std::string::npos) << all[1];
}

}  // namespace
