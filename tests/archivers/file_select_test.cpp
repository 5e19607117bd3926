#include "common/file_select.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/exit_status.h"
#include "test_support.h"

namespace tz::arc {
namespace {

class FileSelect : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LETTER.TXT", "memo.txt", "OLD.DOC", "TEMP.BAK", "readme", "sub/a.txt", "sub/b.doc",
                                 "sub/deeper/c.txt", "other/d.txt"})
            test::writeFile(dir / name, name);
    }

    std::vector<std::string> chosen(const Selection& selection) {
        auto result = selectFiles(dir.path(), selection);
        std::vector<std::string> names;
        for (const auto& f : result.files) names.push_back(f.relative);
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir;
};

TEST_F(FileSelect, MasksAndRecursion) {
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
    for (const auto& c : cases) EXPECT_EQ(chosen(c.selection), c.files);
}

TEST_F(FileSelect, SkipsTheArchiveItselfAndLinksToDirectories) {
    std::filesystem::create_directory_symlink(dir / "sub", dir / "loop");
    const auto names = chosen({{"*.*"}, {}, true, {dir / "memo.txt"}});
    EXPECT_EQ(std::count(names.begin(), names.end(), "memo.txt"), 0);
    for (const auto& n : names) EXPECT_NE(n.rfind("loop/", 0), 0u) << n;
}

TEST_F(FileSelect, RefusesMasksOutsideTheCurrentDirectory) {
    for (const char* mask : {"C:\\*.*", "\\DOS\\*.COM"}) {
        try {
            selectFiles(dir.path(), {{mask}, {}, false, {}});
            ADD_FAILURE() << mask;
        } catch (const Failure& f) {
            EXPECT_EQ(f.status(), ExitStatus::BadSwitches);
        }
    }
}

TEST_F(FileSelect, KeepsSizeAndTime) {
    test::setModified(dir / "readme", 1600000000);
    const auto result = selectFiles(dir.path(), {{"README"}, {}, false, {}});
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].name, "readme");
    EXPECT_EQ(result.files[0].modified, 1600000000);
    EXPECT_EQ(result.files[0].size, 6u);
}

// Names that DOS sees differently: "Readme" shares its case-blind spelling with "README" and is
// seen as README~1; the long names have aliases. Masks pick by what the DOS view shows.
class FileSelectDosNames : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"README", "Readme", "A very long name", "notes.final.txt", "sub/Memo.txt", "sub/MEMO.TXT"})
            test::writeFile(dir / name, name);
    }

    std::vector<std::string> chosen(const Selection& selection, std::vector<std::string>* dos = nullptr) {
        auto result = selectFiles(dir.path(), selection);
        std::vector<std::string> names;
        for (const auto& f : result.files) {
            names.push_back(f.relative);
            if (dos)
                dos->push_back(f.dosRelative);
        }
        return names;
    }

    test::TempDir dir;
};

TEST_F(FileSelectDosNames, MasksMatchTheDosNamesOfTheDirectory) {
    struct Case {
        Selection selection;
        std::vector<std::string> files;  // in the host's byte order
    };
    const std::vector<Case> cases = {
        {{{"README"}, {}, false, {}}, {"README"}},
        {{{"readme"}, {}, false, {}}, {"README"}},  // a plain name as in a typed path: README first
        {{{"Readme"}, {}, false, {}}, {"README"}},
        {{{"README~1"}, {}, false, {}}, {"Readme"}},
        {{{"READ*"}, {}, false, {}}, {"README", "Readme"}},
        {{{"*"}, {"README"}, false, {}}, {"A very long name", "Readme", "notes.final.txt"}},
        {{{"*"}, {"README~1"}, false, {}}, {"A very long name", "README", "notes.final.txt"}},
        {{{"AVERYL~1"}, {}, false, {}}, {"A very long name"}},
        {{{"A*"}, {}, false, {}}, {"A very long name"}},
        {{{"notes.final.txt"}, {}, false, {}}, {"notes.final.txt"}},  // a long name typed whole
        {{{"NOTES.*"}, {}, false, {}}, {}},                           // wildcards see NOTESF~1.TXT only
        {{{"*.TXT"}, {}, false, {}}, {"notes.final.txt"}},
        {{{"SUB\\MEMO.TXT"}, {}, false, {}}, {"sub/MEMO.TXT"}},
        {{{"SUB\\MEMO~1.TXT"}, {}, false, {}}, {"sub/Memo.txt"}},
        {{{"MEMO.TXT"}, {}, true, {}}, {"sub/MEMO.TXT"}},
        {{{}, {"MEMO~1.TXT", "README"}, true, {}}, {"A very long name", "Readme", "notes.final.txt", "sub/MEMO.TXT"}},
    };
    for (const auto& c : cases) {
        std::string masks;
        for (const auto& m : c.selection.includes) masks += m + " ";
        for (const auto& m : c.selection.excludes) masks += "-x" + m + " ";
        EXPECT_EQ(chosen(c.selection), c.files) << masks;
    }
}

TEST_F(FileSelectDosNames, EachFileCarriesItsDosPath) {
    std::vector<std::string> dos;
    const auto names = chosen({{}, {}, true, {}}, &dos);
    EXPECT_EQ(names, (std::vector<std::string>{"A very long name", "README", "Readme", "notes.final.txt",
                                               "sub/MEMO.TXT", "sub/Memo.txt"}));
    EXPECT_EQ(dos, (std::vector<std::string>{"AVERYL~1", "README", "README~1", "NOTESF~1.TXT", "sub\\MEMO.TXT",
                                             "sub\\MEMO~1.TXT"}));
}

}  // namespace
}  // namespace tz::arc
