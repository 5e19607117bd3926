// The runtime's services for a host (tzhost.h), on a runtime of the test's own.
#include "tzhost.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/dos_temp_dir.h"
#include "runtime/runtime.h"
#include "support/test_program.h"

namespace tz {
namespace {

class HostServices : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeOptions options = test::defaultOptions();
        // Drive D is the temporary directory, so DOS paths on D: reach files the test makes. The
        // services called below take no runtime argument; they work on the one that currently
        // exists.
        options.drives.emplace_back('D', disk.path());
        runtime = std::make_unique<Runtime>(options);
    }
    // Ends the runtime while the directory behind drive D still exists.
    void TearDown() override { runtime.reset(); }

    test::TempDir disk;
    std::unique_ptr<Runtime> runtime;
};

TEST_F(HostServices, ADosPathNamesItsHostDirectoryThroughTheDriveTable) {
    disk.makeDir("Work/Sub");
    EXPECT_EQ(hostDirectoryOf("D:\\"), disk.path());
    // The DOS path is in capitals but the answer carries the host's own spelling, so each
    // component is matched without regard to case.
    EXPECT_EQ(hostDirectoryOf("D:\\WORK\\SUB"), disk.path() / "Work" / "Sub");
    // A drive letter without an entry in the table gives no directory.
    EXPECT_FALSE(hostDirectoryOf("Q:\\"));
}

struct Seen {
    std::string dosName, hostName, longName;
    bool isDirectory, aliased, hidden;
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << s.dosName << " / " << s.hostName << " / " << s.longName << (s.isDirectory ? " dir" : "")
            << (s.aliased ? " aliased" : "") << (s.hidden ? " hidden" : "");
    }
};

TEST_F(HostServices, ADirectoryIsListedInHostNameOrderWithItsDosNames) {
    disk.makeFile("b.txt", "x");
    disk.makeFile("a long name.text", "x");
    disk.makeDir("DIR");
    disk.makeFile(".profile", "x");
    disk.makeDir(".tazle-work-1");
    std::vector<Seen> seen;
    const auto listing = dosListingOf(disk.path());
    ASSERT_NE(listing, nullptr);
    for (std::size_t i = 0; i < entryCount(*listing); ++i) {
        const DosEntryView e = entryAt(*listing, i);
        seen.push_back({std::string(e.dosName), std::string(e.hostName), std::string(e.longName), e.isDirectory,
                        e.aliased, e.hidden});
    }
    // A name that begins with a dot carries the hidden attribute, under its alias.
    const std::vector<Seen> expected = {
        {"PROFIL~1", ".profile", ".profile", false, true, true},
        {"TAZLE-~1", ".tazle-work-1", ".tazle-work-1", true, true, true},
        {"DIR", "DIR", "DIR", true, false, false},
        {"ALONGN~1.TEX", "a long name.text", "a long name.text", false, true, false},
        {"b.txt", "b.txt", "b.txt", false, false, false},
    };
    EXPECT_EQ(seen, expected);

    const auto missing = dosListingOf(disk.path() / "missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(entryCount(*missing), 0u);
}

TEST_F(HostServices, AModuleIsNamedInAnyCaseWithOrWithoutPathOrExtensionAndAProgramIsNot) {
    for (const char* line : {"TESTLIB", "testlib 1 2", "testlib.dll", "C:\\MODS\\TESTLIB.DLL x", "TESTPRGA"})
        EXPECT_TRUE(startsSystemModule(line)) << line;
    for (const char* line : {"pkzip TESTLIB", "", "   ", "C:\\"}) EXPECT_FALSE(startsSystemModule(line)) << line;
}

TEST_F(HostServices, AFailedStartOfAModuleLeavesItsReason) {
    EXPECT_EQ(lastModuleLoadError(), "");
    // A module directory of the test's own, whose one program is no shared object.
    runtime.reset();
    // The name is right for a look-up of BROKEN, but the content is plain text, so the failure
    // comes from loading the file and not from finding it.
    disk.makeFile("mods/broken.exe", "not a module");
    RuntimeOptions options = test::defaultOptions();
    options.moduleDir = disk.path() / "mods";
    // The former runtime was reset before this one is made, so two never exist at once.
    runtime = std::make_unique<Runtime>(options);
    // WinExec reports failure by values below 32, and only then is the stored reason expected to
    // be filled.
    EXPECT_LT(WinExec("BROKEN", SW_SHOW), 32u);
    EXPECT_NE(lastModuleLoadError(), "");
}

}  // namespace
}  // namespace tz
