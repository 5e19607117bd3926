#include "common/dos_view.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tz::arc {
namespace {

class DosViewShow : public ::testing::Test {
protected:
    DosViewShow() : view(drives(), dir.path())
    {
        test::writeFile(dir / "README", "");
        test::writeFile(dir / "Readme", "");
        test::writeFile(dir / "A very long name", "");
        test::writeFile(dir / "My Folder/LETTER.TXT", "");
    }

    tz::dos::DriveTable drives()
    {
        tz::dos::DriveTable table;
        table.unmap('C');   // only D: covers anything
        table.map('D', dir.path());
        return table;
    }

    test::TempDir dir;
    DosView view;
};

TEST_F(DosViewShow, TheDosPathFirstAndTheHostNameAfterItWhereTheyDiffer)
{
    struct Case {
        std::filesystem::path host;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {dir / "README", "D:\\README"},
        {dir / "Readme", "D:\\README~1 (\"Readme\")"},
        {dir / "A very long name", "D:\\AVERYL~1 (\"A very long name\")"},
        {dir / "My Folder", "D:\\MYFOLD~1 (\"My Folder\")"},
        {dir / "My Folder/LETTER.TXT", "D:\\MYFOLD~1\\LETTER.TXT"},
        {dir / "NEW.TXT", "D:\\NEW.TXT"},                           // not there yet
        {dir / "readme", "D:\\README~2 (\"readme\")"},              // the name it would get
        {dir / "Another long one", "D:\\ANOTHE~1 (\"Another long one\")"},
        {"/nowhere/at/all", "/nowhere/at/all"},                     // no drive covers it
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.show(c.host), c.shown) << c.host;
}

TEST(ShownName, RelativePathsCompareTheirLastParts)
{
    EXPECT_EQ(shownName("SUB\\MEMO.TXT", "sub/MEMO.TXT"), "SUB\\MEMO.TXT");
    EXPECT_EQ(shownName("sub\\MEMO~1.TXT", "sub/Memo.txt"), "sub\\MEMO~1.TXT (\"Memo.txt\")");
    EXPECT_EQ(shownName("LETTER.TXT", "LETTER.TXT"), "LETTER.TXT");
}

}  // namespace
}  // namespace tz::arc
