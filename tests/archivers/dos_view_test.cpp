#include "common/dos_view.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tz::arc {
namespace {

class DosViewShow : public ::testing::Test {
protected:
    DosViewShow() : view(drives(), dir.path()) {
        test::writeFile(dir / "README", "");
        test::writeFile(dir / "Readme", "");
        test::writeFile(dir / "A very long name", "");
        test::writeFile(dir / "My Folder/LETTER.TXT", "");
    }

    tz::dos::DriveTable drives() {
        tz::dos::DriveTable table;
        table.unmap('C');  // only D: covers anything
        table.map('D', dir.path());
        return table;
    }

    test::TempDir dir;
    DosView view;
};

TEST_F(DosViewShow, TheDosPathFirstAndTheHostNameAfterItWhereTheyDiffer) {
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
        {dir / "NEW.TXT", "D:\\NEW.TXT"},               // not there yet
        {dir / "readme", "D:\\README~2 (\"readme\")"},  // the name it would get
        {dir / "Another long one", "D:\\ANOTHE~1 (\"Another long one\")"},
        {"/nowhere/at/all", "/nowhere/at/all"},  // no drive covers it
    };
    for (const auto& c : cases) EXPECT_EQ(view.show(c.host), c.shown) << c.host;
}

// A file yet to be made is shown under the name it gets once made: beside names already listed
// it takes a free number, the others keep theirs.
TEST_F(DosViewShow, AFileToComeIsShownUnderTheNameItGets) {
    test::writeFile(dir / "Long Name b", "");
    EXPECT_EQ(view.show(dir / "Long Name b"), "D:\\LONGNA~1 (\"Long Name b\")");
    const std::string before = view.show(dir / "Long Name a");
    EXPECT_EQ(before, "D:\\LONGNA~2 (\"Long Name a\")");
    test::writeFile(dir / "Long Name a", "");
    EXPECT_EQ(view.show(dir / "Long Name a"), before);
    EXPECT_EQ(view.show(dir / "Long Name b"), "D:\\LONGNA~1 (\"Long Name b\")");
}

TEST(ShownName, RelativePathsCompareTheirLastParts) {
    EXPECT_EQ(shownName("SUB\\MEMO.TXT", "sub/MEMO.TXT"), "SUB\\MEMO.TXT");
    EXPECT_EQ(shownName("sub\\MEMO~1.TXT", "sub/Memo.txt"), "sub\\MEMO~1.TXT (\"Memo.txt\")");
    EXPECT_EQ(shownName("LETTER.TXT", "LETTER.TXT"), "LETTER.TXT");
}

// A report's DOS paths, each directory's found once, are the ones that show() gives file by file.
TEST(ShownPaths, TheSameAsShowingEachFile) {
    namespace fs = std::filesystem;
    test::TempDir root;
    const fs::path deep = root.path() / std::string(100, 'd');
    for (const char* file : {"a.txt", "My Documents/report final.txt", "My Documents/sub/B.TXT", "mapped/c.txt",
                             "MYDOCU~1", "my documents/x"})
        test::writeFile(root.path() / file, "x");
    test::writeFile(deep / "a long file name.txt", "x");
    fs::create_directories(root.path() / "mapped" / "itself");

    tz::dos::DriveTable drives = tz::dos::DriveTable::empty();
    drives.map('D', root.path());
    drives.map('E', root.path() / "mapped");
    drives.map('F', root.path() / "mapped" / "itself");
    const DosView view(drives, root.path());

    const fs::path cases[] = {
        root.path() / "a.txt",
        root.path() / "My Documents" / "report final.txt",
        root.path() / "My Documents" / "sub" / "B.TXT",
        root.path() / "my documents" / "x",
        root.path() / "MYDOCU~1",
        root.path() / "mapped" / "c.txt",
        root.path() / "mapped" / "itself",    // a drive's root: its own drive names it
        root.path() / "mapped" / "new.txt",   // not there yet
        root.path() / "not there" / "x.txt",  // no DOS name for its directory
        deep / "a long file name.txt",        // longer than a DOS path
        root.path() / "My Documents" / "." / "sub" / "B.TXT",
        fs::path(root.path().native() + "/My Documents//sub/B.TXT"),  // spelt another way
        root.path() / "mapped" / "itself" / "",                       // a drive's root with a separator after it
        root.path().parent_path() / "elsewhere.txt",                  // on no drive
        root.path(),
        fs::path("/"),
    };
    ShownPaths shown(view);
    for (int pass = 0; pass < 2; ++pass)  // the second from what the first found
        for (const auto& host : cases) EXPECT_EQ(shown.show(host), view.show(host)) << host;
    EXPECT_EQ(shown.show(root.path() / "My Documents" / "sub" / "B.TXT"), "D:\\MYDOCU~2\\sub\\B.TXT");
    EXPECT_EQ(shown.show(root.path() / "My Documents" / "report final.txt"),
              "D:\\MYDOCU~2\\REPORT~1.TXT (\"report final.txt\")");
    EXPECT_EQ(shown.show(root.path() / "mapped" / "itself"), "F:\\");  // its own drive, with no name after it
}

}  // namespace
}  // namespace tz::arc
