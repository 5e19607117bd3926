// Finding a module's file in the module directory: by its name without regard to case, a bare
// name meaning a program or a library, and a directory that changed seen at the next look-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dos_listing_kept.h"
#include "dos_temp_dir.h"
#include "runtime/modules.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

class ModuleLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // The names mix capitals and small letters, and prog exists both as a program and as a
        // library, so case and precedence are tested together.
        for (const char* file : {"prog.exe", "Prog.dll", "LIB.DLL", "data.ini", "other.dll", "Zed.Exe"})
            tmp.makeFile(file);
        // A directory whose name ends like a program's, which no look-up may return.
        tmp.makeDir("sub.exe");
        ASSERT_TRUE(test::waitUntilListingKept(tmp.path()));
    }

    // Returns the file name as spelled on disk, so a test sees which of several candidates was
    // chosen; "-" stands for nothing found.
    std::string located(const char* name) {
        auto file = loader.locate(name);
        return file ? file->filename().string() : std::string("-");
    }

    test::TempDir tmp;
    // Declared after tmp because it is initialised from its path. It is built while the directory
    // is still empty, before SetUp makes the files.
    ModuleLoader loader{tmp.path()};
};

TEST_F(ModuleLookup, ByNameWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* file;  // "-": none
    };
    const Case cases[] = {
        {"PROG", "prog.exe"}, {"prog.dll", "Prog.dll"}, {"Lib", "LIB.DLL"},       {"lib.dll", "LIB.DLL"},
        {"ZED", "Zed.Exe"},   {"OTHER", "other.dll"},   {"data.ini", "data.ini"}, {"DATA", "-"},
        {"SUB", "-"},         {"sub.exe", "-"},         {"missing", "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(located(c.name), c.file) << c.name;
}

TEST_F(ModuleLookup, ChangesToTheDirectoryAreSeen) {
    // Looking up the name before the file exists means a remembered miss would make the next check
    // fail.
    EXPECT_EQ(located("NEW"), "-");
    tmp.makeFile("New.exe");
    EXPECT_EQ(located("NEW"), "New.exe");
    fs::remove(tmp.path() / "prog.exe");
    // With the program gone, the same bare name falls through to the library.
    EXPECT_EQ(located("PROG"), "Prog.dll");
    fs::rename(tmp.path() / "other.dll", tmp.path() / "renamed.dll");
    EXPECT_EQ(located("OTHER"), "-");
    EXPECT_EQ(located("RENAMED"), "renamed.dll");
}

TEST_F(ModuleLookup, ChangesByAnotherProcessAreSeen) {
    struct Change {
        const char* command;
        const char* name;
        const char* file;  // "-": none
    };
    const Change changes[] = {
        {"touch Added.exe", "ADDED", "Added.exe"},
        {"rm prog.exe", "PROG", "Prog.dll"},
        {"mv other.dll moved.dll", "OTHER", "-"},
        {"mv LIB.DLL Other.DLL", "OTHER", "Other.DLL"},
        // Two changes within one tick of the directory's times.
        {"touch a.exe && rm a.exe && touch b.exe", "B", "b.exe"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.command);
        ASSERT_TRUE(test::waitUntilListingKept(tmp.path()));
        located(change.name);
        const std::string command = "cd '" + tmp.path().string() + "' && " + change.command;
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(located(change.name), change.file);
    }
}

}  // namespace
}  // namespace tz
