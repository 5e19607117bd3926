#include "common/file_select.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/exit_status.h"
#include "test_support.h"

namespace tz::arc {
namespace {

class FileSelect : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"LETTER.TXT", "memo.txt", "OLD.DOC", "TEMP.BAK", "readme", "sub/a.txt", "sub/b.doc",
                                 "sub/deeper/c.txt", "other/d.txt"})
            test::writeFile(dir / name, name);
    }

    std::vector<std::string> chosen(const Selection& selection)
    {
        auto result = selectFiles(dir.path(), selection);
        std::vector<std::string> names;
        for (const auto& f : result.files)
            names.push_back(f.relative);
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir;
};

TEST_F(FileSelect, MasksAndRecursion)
{
    struct Case {
        Selection selection;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {{{}, {}, false, {}}, {"LETTER.TXT", "OLD.DOC", "TEMP.BAK", "memo.txt", "readme"}},
        {{{"*.TXT"}, {}, false, {}}, {"LETTER.TXT", "memo.txt"}},
        {{{"LETTER.TXT", "MEMO.TXT"}, {"OLD.DOC"}, false, {}}, {"LETTER.TXT", "memo.txt"}},
        {{{}, {"OLD.DOC", "TEMP.BAK"}, false, {}}, {"LETTER.TXT", "memo.txt", "readme"}},
        {{{"*.TXT"}, {}, true, {}}, {"LETTER.TXT", "memo.txt", "other/d.txt", "sub/a.txt", "sub/deeper/c.txt"}},
        {{{}, {"*.TXT"}, true, {}}, {"OLD.DOC", "TEMP.BAK", "readme", "sub/b.doc"}},
        {{{"SUB\\*.*"}, {}, false, {}}, {"sub/a.txt", "sub/b.doc"}},  // a path mask reaches into SUB
        {{{"*.TXT"}, {"SUB\\*.TXT"}, true, {}}, {"LETTER.TXT", "memo.txt", "other/d.txt", "sub/deeper/c.txt"}},
        {{{"nothing.*"}, {}, true, {}}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chosen(c.selection), c.files);
}

TEST_F(FileSelect, SkipsTheArchiveItselfAndLinksToDirectories)
{
    std::filesystem::create_directory_symlink(dir / "sub", dir / "loop");
    const auto names = chosen({{"*.*"}, {}, true, {dir / "memo.txt"}});
    EXPECT_EQ(std::count(names.begin(), names.end(), "memo.txt"), 0);
    for (const auto& n : names)
        EXPECT_NE(n.rfind("loop/", 0), 0u) << n;
}

TEST_F(FileSelect, RefusesMasksOutsideTheCurrentDirectory)
{
    for (const char* mask : {"C:\\*.*", "\\DOS\\*.COM"}) {
        try {
            selectFiles(dir.path(), {{mask}, {}, false, {}});
            ADD_FAILURE() << mask;
        } catch (const Failure& f) {
            EXPECT_EQ(f.status(), ExitStatus::BadSwitches);
        }
    }
}

TEST_F(FileSelect, KeepsSizeAndTime)
{
    test::setModified(dir / "readme", 1600000000);
    const auto result = selectFiles(dir.path(), {{"README"}, {}, false, {}});
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].name, "readme");
    EXPECT_EQ(result.files[0].modified, 1600000000);
    EXPECT_EQ(result.files[0].size, 6u);
}

}  // namespace
}  // namespace tz::arc
