// The host's panels follow the disk: a change seen by the runtime, or Ctrl+R, lists the panels
// again with the caret and the marks on the same files. The host runs in this process on the
// headless driver, so the test reads its lists directly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_directory.h"
#include "dos_listing_kept.h"
#include "dos_temp_dir.h"
#include "drivers/headless/headless_driver.h"
#include "host/host.h"
#include "runtime/runtime.h"
#include "tzhost.h"

namespace {

namespace fs = std::filesystem;
using tz::host::kDestinationList;
using tz::host::kSourceList;

class HostRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        makeFiles();
        start("D:\\DST");
    }

    void makeFiles() {
        src = tmp.makeDir("src");
        dst = tmp.makeDir("dst");
        tmp.makeDir("src/SUB");
        for (const char* name : {"LETTER.TXT", "MEMO.TXT", "NOTE.TXT"}) tmp.makeFile(std::string("src/") + name, name);
        for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) tmp.makeFile(std::string("dst/") + name, name);
    }

    void start(const char* destination) {
        tz::RuntimeOptions options;
        options.moduleDir = TAZLE_MODULE_DIR;
        options.drives = {{'D', tmp.path()}};
        options.moveOnUnlock = true;
        options.changesAtOnce = changesAtOnce;
        options.diskWatchLimit = watchLimit;
        rt = std::make_unique<tz::Runtime>(options);
        driver = std::make_unique<tz::HeadlessDriver>(*rt);
        tz::host::setHostConfig({source, destination, {}});
        rt->registerBuiltinModule(tz::host::hostDescriptor());
        ASSERT_GE(WinExec("TAZLE", SW_SHOW), 32u);
        rt->runUntilIdle();
        ASSERT_NE(driver->control(kSourceList), 0);
    }
    void TearDown() override {
        driver.reset();
        if (rt)
            rt->shutdown();
        rt.reset();
    }

    // The names a list shows, each with "*" in front when marked and ">" when the caret is on it.
    std::vector<std::string> shown(int id) {
        const HWND list = driver->control(id);
        const LRESULT count = rt->sendMessage(list, LB_GETCOUNT, 0, 0);
        const LRESULT caret = rt->sendMessage(list, LB_GETCURSEL, 0, 0);
        std::vector<std::string> names;
        for (LRESULT i = 0; i < count; ++i) {
            char text[256] = {};
            rt->sendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            std::string name(text);
            name = name.substr(0, name.find('\t'));
            if (id == kSourceList && rt->sendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
                name = "*" + name;
            if (i == caret)
                name = ">" + name;
            names.push_back(name);
        }
        return names;
    }

    // Ctrl+R as a driver posts it, without the runtime's notices of changes.
    void ctrlR() {
        for (auto [vk, down] :
             {std::pair<WORD, bool>{VK_CONTROL, true}, {'R', true}, {'R', false}, {VK_CONTROL, false}}) {
            tz::InputEvent e;
            e.vk = vk;
            e.down = down;
            rt->postInput(e);
        }
        rt->runUntilIdle();
    }

    // What the status line shows.
    std::string status() {
        char text[512] = {};
        rt->sendMessage(driver->control(tz::host::kStatus), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return text;
    }

    tz::test::TempDir tmp;
    std::string source = "D:\\SRC";
    bool changesAtOnce = false;             // notices at every look, for tests of several
    std::optional<std::size_t> watchLimit;  // of inotify watches
    fs::path src, dst;
    std::unique_ptr<tz::Runtime> rt;
    std::unique_ptr<tz::HeadlessDriver> driver;
};

using Names = std::vector<std::string>;

// The names without the caret's mark.
Names withoutCaret(Names names) {
    for (auto& name : names)
        if (!name.empty() && name[0] == '>')
            name.erase(0, 1);
    return names;
}

TEST_F(HostRefresh, AChangeOnTheDiskKeepsTheCaretAndTheMarksOnTheirFiles) {
    // LETTER and NOTE marked, the caret on MEMO, which is not.
    for (const char* name : {"LETTER", "NOTE", "MEMO", "MEMO"}) ASSERT_TRUE(driver->pick(kSourceList, name));
    ASSERT_EQ(shown(kSourceList), (Names{"..", "SUB", "*LETTER.TXT", ">MEMO.TXT", "*NOTE.TXT"}));

    // A name before them comes, a marked one goes.
    tmp.makeFile("src/AARDVARK.TXT", "new");
    fs::remove(src / "NOTE.TXT");
    driver->wait();  // the headless driver's point for the runtime's notices
    EXPECT_EQ(shown(kSourceList), (Names{"..", "SUB", "AARDVARK.TXT", "*LETTER.TXT", ">MEMO.TXT"}));
}

TEST_F(HostRefresh, CtrlRListsBothPanelsAgainKeepingTheCaretsAndMarks) {
    ASSERT_TRUE(driver->pick(kSourceList, "LETTER"));
    ASSERT_TRUE(driver->pick(kDestinationList, "B.ZIP"));
    ASSERT_TRUE(driver->focus(kSourceList));
    tmp.makeFile("src/KEY.TXT", "new");
    tmp.makeFile("dst/0.ZIP", "new");
    // Nothing has told the host yet.
    ASSERT_EQ(shown(kSourceList), (Names{"..", "SUB", ">*LETTER.TXT", "MEMO.TXT", "NOTE.TXT"}));
    ASSERT_EQ(shown(kDestinationList), (Names{"..", "A.ZIP", ">B.ZIP", "C.ZIP"}));

    ctrlR();
    EXPECT_EQ(shown(kSourceList), (Names{"..", "SUB", "KEY.TXT", ">*LETTER.TXT", "MEMO.TXT", "NOTE.TXT"}));
    EXPECT_EQ(shown(kDestinationList), (Names{"..", "0.ZIP", "A.ZIP", ">B.ZIP", "C.ZIP"}));

    // The caret's file gone, the caret stays where it stood.
    fs::remove(dst / "B.ZIP");
    ctrlR();
    EXPECT_EQ(shown(kDestinationList), (Names{"..", "0.ZIP", "A.ZIP", ">C.ZIP"}));
}

// The host file of each item of a list: its real name where the item shows an alias, else its
// name; "*" in front when marked, ">" when the caret is on it.
Names hostFiles(tz::Runtime& rt, HWND list) {
    const LRESULT count = rt.sendMessage(list, LB_GETCOUNT, 0, 0);
    const LRESULT caret = rt.sendMessage(list, LB_GETCURSEL, 0, 0);
    Names files;
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        rt.sendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        const std::string item(text);
        std::string name = item.substr(0, item.find('\t'));
        // name, size, date, then the real name of an aliased one
        std::size_t at = 0;
        for (int column = 0; column < 3 && at != std::string::npos; ++column) at = item.find('\t', at + 1);
        if (at != std::string::npos)
            name = item.substr(at + 1);
        if (rt.sendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            name = "*" + name;
        if (i == caret)
            name = ">" + name;
        files.push_back(name);
    }
    return files;
}

TEST_F(HostRefresh, TheCaretAndTheMarksStayOnTheirHostFilesWhenAliasesShift) {
    // Two long names share one alias basis; a third one that comes before them in byte order
    // may take the first alias number.
    for (const char* name : {"Long Name B.txt", "Long Name C.txt"}) tmp.makeFile(std::string("src/") + name, name);
    ctrlR();
    const HWND list = driver->control(kSourceList);
    const auto aliasB = tz::dos::dosDirectory(src)->dosNameOf("Long Name B.txt");
    const auto aliasC = tz::dos::dosDirectory(src)->dosNameOf("Long Name C.txt");
    ASSERT_TRUE(aliasB && aliasC);
    ASSERT_TRUE(driver->pick(kSourceList, *aliasC + "\t"));  // C marked
    ASSERT_TRUE(driver->pick(kSourceList, *aliasB + "\t"));  // B marked ...
    ASSERT_TRUE(driver->pick(kSourceList, *aliasB + "\t"));  // ... and not: the caret on it
    ASSERT_EQ(hostFiles(*rt, list),
              (Names{"..", "SUB", "LETTER.TXT", ">Long Name B.txt", "*Long Name C.txt", "MEMO.TXT", "NOTE.TXT"}));

    tmp.makeFile("src/Long Name A.txt", "new");
    driver->wait();
    EXPECT_EQ(hostFiles(*rt, list), (Names{"..", "SUB", "LETTER.TXT", "Long Name A.txt", ">Long Name B.txt",
                                           "*Long Name C.txt", "MEMO.TXT", "NOTE.TXT"}));

    // What a front-end's preset takes from the list, the name of the first marked item, names
    // the marked file on the disk.
    const LRESULT count = rt->sendMessage(list, LB_GETCOUNT, 0, 0);
    LRESULT first = 0;
    while (first < count && rt->sendMessage(list, LB_GETSEL, static_cast<WPARAM>(first), 0) <= 0) ++first;
    ASSERT_LT(first, count);
    char text[256] = {};
    rt->sendMessage(list, LB_GETTEXT, static_cast<WPARAM>(first), reinterpret_cast<LPARAM>(text));
    const std::string dosName = std::string(text).substr(0, std::string(text).find('\t'));
    const tz::dos::DosDirEntry* entry = tz::dos::dosDirectory(src)->findDosName(dosName);
    ASSERT_NE(entry, nullptr) << dosName;
    EXPECT_EQ(entry->hostName, "Long Name C.txt") << dosName;

    // The PKUNZIP front-end of the button row presets that name.
    ASSERT_TRUE(driver->click(tz::host::kFirstButton + 1));
    rt->runUntilIdle();
    ASSERT_GT(rt->sendMessage(driver->control(111), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_EQ(std::string(text), dosName);
    ASSERT_TRUE(driver->click(IDCANCEL));
}

// The panels' notices come at every look: a test sees each change.
class HostFollowing : public HostRefresh {
protected:
    void SetUp() override {
        makeFiles();
        changesAtOnce = true;
        start("D:\\DST");
    }
};

TEST_F(HostFollowing, APanelFollowsTheDirectoryMadeAgainAtItsPath) {
    fs::rename(src, tmp.path() / "src.old");
    fs::create_directory(src);
    tmp.makeFile("src/NEW.TXT", "new");
    driver->wait();
    EXPECT_EQ(shown(kSourceList), (Names{">..", "NEW.TXT"}));
    EXPECT_EQ(status().find("cannot read"), std::string::npos) << status();
    tmp.makeFile("src/LATER.TXT", "later");
    tmp.makeFile("src.old/OLD.TXT", "old");
    driver->wait();
    EXPECT_EQ(shown(kSourceList), (Names{">..", "LATER.TXT", "NEW.TXT"}));
}

// A panel whose directory goes moves up to the nearest one that is there and says so: the paths
// the host hands a program are the panels' paths.
TEST_F(HostFollowing, APanelWhoseDirectoryGoesMovesToTheNearestDirectoryAbove) {
    TearDown();
    tmp.makeDir("src/SUB/DEEP");
    source = "D:\\SRC\\SUB\\DEEP";
    start("D:\\DST");
    ASSERT_EQ(shown(kSourceList), (Names{">.."}));
    fs::remove_all(src / "SUB");
    driver->wait();
    char path[256] = {};
    rt->sendMessage(driver->control(tz::host::kSourcePath), WM_GETTEXT, sizeof path, reinterpret_cast<LPARAM>(path));
    EXPECT_STREQ(path, "D:\\SRC");
    EXPECT_EQ(withoutCaret(shown(kSourceList)), (Names{"..", "LETTER.TXT", "MEMO.TXT", "NOTE.TXT"}));
    EXPECT_NE(status().find("D:\\SRC\\SUB\\DEEP is not there: the panel shows D:\\SRC"), std::string::npos) << status();

    // That one gone too: up to the drive's root.
    fs::remove_all(src);
    driver->wait();
    rt->sendMessage(driver->control(tz::host::kSourcePath), WM_GETTEXT, sizeof path, reinterpret_cast<LPARAM>(path));
    EXPECT_STREQ(path, "D:\\");
}

TEST_F(HostFollowing, APanelFollowsAnotherDirectoryRenamedOverItsOwn) {
    const fs::path other = tmp.makeDir("other");
    tmp.makeFile("other/OTHER.TXT", "o");
    fs::rename(src, tmp.path() / "src.old");
    fs::create_directory(src);
    driver->wait();
    EXPECT_EQ(shown(kSourceList), (Names{">.."}));
    EXPECT_EQ(status().find("cannot read"), std::string::npos) << status();  // empty indeed
    fs::rename(other, src);
    driver->wait();
    EXPECT_EQ(shown(kSourceList), (Names{">..", "OTHER.TXT"}));
    tmp.makeFile("src/MORE.TXT", "more");
    driver->wait();
    EXPECT_EQ(shown(kSourceList), (Names{">..", "MORE.TXT", "OTHER.TXT"}));
}

// A panel on a directory shown under its alias stays on that directory when the aliases beside it
// shift, and its path names it as it is now.
TEST_F(HostFollowing, APanelStaysOnItsDirectoryWhenTheAliasesBesideItShift) {
    tmp.makeFile("Long Dir B/INSIDE.TXT", "b");
    tmp.makeDir("Long Dir C");
    TearDown();
    const auto alias = tz::dos::dosDirectory(tmp.path())->dosNameOf("Long Dir B");
    ASSERT_TRUE(alias);
    source = "D:\\" + *alias;
    start("D:\\DST");
    ASSERT_EQ(shown(kSourceList), (Names{">..", "INSIDE.TXT"}));

    tmp.makeDir("Long Dir A");
    ctrlR();
    EXPECT_EQ(shown(kSourceList), (Names{">..", "INSIDE.TXT"}));
    char path[256] = {};
    rt->sendMessage(driver->control(tz::host::kSourcePath), WM_GETTEXT, sizeof path, reinterpret_cast<LPARAM>(path));
    const auto named = tz::hostDirectoryOf(path);
    ASSERT_TRUE(named) << path;
    EXPECT_EQ(*named, tmp.path() / "Long Dir B") << path;
}

// Without inotify: the panels are polled, and the status line says so once.
class HostPolling : public HostRefresh {
protected:
    void SetUp() override {
        makeFiles();
        changesAtOnce = true;
        watchLimit = 0;
        start("D:\\DST");
    }
};

TEST_F(HostPolling, NewFilesAppearAndTheStatusLineSaysOnceThatThePanelsArePolled) {
    const std::string said = "Not told of changes: the panels are read again every 2 s";
    EXPECT_NE(status().find(said), std::string::npos) << status();
    // Set Hot Key, twice: the status line's message goes.
    ASSERT_TRUE(driver->click(tz::host::kSetHotKey));
    ASSERT_TRUE(driver->click(tz::host::kSetHotKey));
    ASSERT_EQ(status().find(said), std::string::npos) << status();

    tmp.makeFile("src/KEY.TXT", "new");
    tmp.makeFile("dst/0.ZIP", "new");
    driver->wait();
    EXPECT_EQ(withoutCaret(shown(kSourceList)), (Names{"..", "SUB", "KEY.TXT", "LETTER.TXT", "MEMO.TXT", "NOTE.TXT"}));
    EXPECT_EQ(withoutCaret(shown(kDestinationList)), (Names{"..", "0.ZIP", "A.ZIP", "B.ZIP", "C.ZIP"}));
    EXPECT_EQ(status().find(said), std::string::npos) << status();
}

// Both panels on the same directory.
class HostOnOneDirectory : public HostRefresh {
protected:
    void SetUp() override { makeFiles(); }
};

TEST_F(HostOnOneDirectory, BothPanelsShowOneListing) {
    // Unwatched, with times kept to whole seconds: a listing of a directory changed this second
    // is not kept, so only a listing shared by the panels is read once.
    tz::dos::setChangeNoticesForTests(false);
    tz::dos::setTimestampResolutionForTests(std::chrono::seconds(1));
    tmp.makeFile("src/MAP.TXT", "new");
    start("D:\\SRC");
    const std::size_t reads = tz::dos::dosDirectoryReads(src);
    tz::dos::setTimestampResolutionForTests(std::chrono::nanoseconds(0));
    tz::dos::setChangeNoticesForTests(true);
    EXPECT_EQ(reads, 1u);
    const Names both{"..", "SUB", "LETTER.TXT", "MAP.TXT", "MEMO.TXT", "NOTE.TXT"};
    EXPECT_EQ(withoutCaret(shown(kSourceList)), both);
    EXPECT_EQ(withoutCaret(shown(kDestinationList)), both);
}

TEST_F(HostOnOneDirectory, BothPanelsSeeWhatAnotherProcessDid) {
    struct Change {
        const char* command;
        bool kept;  // made after the listing shown was kept, or at once after it was taken
        Names after;
    };
    const Change changes[] = {
        {"touch KEY.TXT", true, {"..", "SUB", "KEY.TXT", "LETTER.TXT", "MEMO.TXT", "NOTE.TXT"}},
        {"rm MEMO.TXT", true, {"..", "SUB", "KEY.TXT", "LETTER.TXT", "NOTE.TXT"}},
        {"mv NOTE.TXT BOOK.TXT", true, {"..", "SUB", "BOOK.TXT", "KEY.TXT", "LETTER.TXT"}},
        {"touch A.TXT && rm A.TXT && touch B.TXT", true, {"..", "SUB", "B.TXT", "BOOK.TXT", "KEY.TXT", "LETTER.TXT"}},
        // Most often within the timestamp tick of the change before.
        {"touch C.TXT", false, {"..", "SUB", "B.TXT", "BOOK.TXT", "C.TXT", "KEY.TXT", "LETTER.TXT"}},
        {"mv C.TXT D.TXT", false, {"..", "SUB", "B.TXT", "BOOK.TXT", "D.TXT", "KEY.TXT", "LETTER.TXT"}},
        {"rm D.TXT", false, {"..", "SUB", "B.TXT", "BOOK.TXT", "KEY.TXT", "LETTER.TXT"}},
    };
    start("D:\\SRC");
    for (const auto& change : changes) {
        SCOPED_TRACE(change.command);
        if (change.kept) {
            ASSERT_TRUE(tz::test::waitUntilListingKept(src));
        }
        const std::string command = "cd '" + src.string() + "' && " + change.command;
        ASSERT_EQ(std::system(command.c_str()), 0);
        ctrlR();
        EXPECT_EQ(withoutCaret(shown(kSourceList)), change.after);
        EXPECT_EQ(withoutCaret(shown(kDestinationList)), change.after);
    }
}

}  // namespace
