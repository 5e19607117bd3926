#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/exit_status.h"
#include "lharc/lharc_options.h"
#include "pkunzip/pkunzip_options.h"
#include "pkzip/pkzip_options.h"

namespace tz::arc {
namespace {

std::vector<std::string> words(const char* line) {
    return splitAtBlanks(line);
}

// Runs a parser on a command that must be refused; gives the message.
template <typename Parse>
std::string refusal(Parse parse, const char* line) {
    try {
        parse(words(line));
    } catch (const Failure& f) {
        EXPECT_EQ(f.status(), ExitStatus::BadSwitches) << line;
        return f.what();
    }
    ADD_FAILURE() << "accepted: " << line;
    return {};
}

TEST(PkzipOptions, TheFrontEndCommands) {
    auto o = pkzip::parseCommand(words("-p -i -o -ex -xOLD.DOC -xTEMP.BAK C:\\ARCHIVE\\BACKUP LETTER.TXT MEMO.TXT  "));
    EXPECT_TRUE(o.storePaths);
    EXPECT_FALSE(o.recurse);
    EXPECT_EQ(o.files, pkzip::FilesMode::AddChanged);
    EXPECT_EQ(o.date, pkzip::DateMode::LatestFileDate);
    EXPECT_EQ(o.compression, pkzip::Compression::Maximal);
    EXPECT_EQ(o.excludes, (std::vector<std::string>{"OLD.DOC", "TEMP.BAK"}));
    EXPECT_EQ(o.archive, "C:\\ARCHIVE\\BACKUP");
    EXPECT_EQ(o.includes, (std::vector<std::string>{"LETTER.TXT", "MEMO.TXT"}));
    EXPECT_FALSE(o.password);

    o = pkzip::parseCommand(words("-r -a -k -es -sSECRET D:\\tmp "));
    EXPECT_TRUE(o.recurse);
    EXPECT_EQ(o.files, pkzip::FilesMode::Add);
    EXPECT_EQ(o.date, pkzip::DateMode::KeepArchiveDate);
    EXPECT_EQ(o.compression, pkzip::Compression::Fast);
    EXPECT_EQ(o.password, "SECRET");
    EXPECT_TRUE(o.includes.empty());

    o = pkzip::parseCommand(words("-U D:\\tmp"));  // switches in either case
    EXPECT_EQ(o.files, pkzip::FilesMode::Update);
    EXPECT_EQ(o.date, pkzip::DateMode::Today);
    EXPECT_EQ(o.compression, pkzip::Compression::Default);
}

TEST(PkzipOptions, RefusesBadSwitches) {
    auto parse = [](const std::vector<std::string>& w) { return pkzip::parseCommand(w); };
    EXPECT_NE(refusal(parse, "-q D:\\tmp").find("unknown switch -q"), std::string::npos);
    EXPECT_NE(refusal(parse, "-a -u D:\\tmp").find("conflicts"), std::string::npos);
    EXPECT_NE(refusal(parse, "-k -o D:\\tmp").find("conflicts"), std::string::npos);
    EXPECT_NE(refusal(parse, "-es -ex D:\\tmp").find("conflicts"), std::string::npos);
    EXPECT_NE(refusal(parse, "-a -k").find("no archive"), std::string::npos);
    EXPECT_NE(refusal(parse, "-x D:\\tmp").find("needs a mask"), std::string::npos);
    EXPECT_NE(refusal(parse, "-s D:\\tmp").find("needs a password"), std::string::npos);
    EXPECT_NE(refusal(parse, ("-s" + std::string(80, 'p') + " D:\\tmp").c_str()).find("longer than 79"),
              std::string::npos);
    EXPECT_NE(refusal(parse, "-sA\x1b[B D:\\tmp").find("control character"), std::string::npos);
    EXPECT_EQ(pkzip::parseCommand(words(("-s" + std::string(79, 'p') + " D:\\tmp").c_str())).password->size(), 79u);
    // A refused password is never repeated in the message.
    const std::string message = refusal(parse, "-sONE -sTWO D:\\tmp");
    EXPECT_EQ(message.find("ONE"), std::string::npos);
    EXPECT_EQ(message.find("TWO"), std::string::npos);
}

// A password with a blank splits into two words; the parsers name the word that cannot stand
// where it does, say why, and never show what followed the password.
TEST(SplitPassword, TheWordThatDoesNotParseIsNamedAndThePasswordNotShown) {
    auto zip = [](const std::vector<std::string>& w) { return pkzip::parseCommand(w); };
    auto unzip = [](const std::vector<std::string>& w) { return pkunzip::parseCommand(w); };
    struct Case {
        bool pkzip;
        const char* line;
        const char* says;
        bool blamesThePassword;
    };
    const Case cases[] = {
        {true, "-a -k -sopen sesame D:\\tmp ", "word 5 (\"D:\\tmp\") is a mask", true},
        {true, "-a -k -sopen sesame C:\\ARCHIVE\\BACKUP LETTER.TXT", "word 5 (\"C:\\ARCHIVE\\BACKUP\")", true},
        {true, "-a D:\\tmp \\DOS\\*.COM", "word 3 (\"\\DOS\\*.COM\") is a mask", false},
        {true, "-sopen D:\\tmp C:\\X", "word 3 (\"C:\\X\")", false},  // the archive has a word of its own
        {false, "-d -sopen sesame C:\\DL\\A.ZIP D:\\WORK", "word 5 (\"D:\\WORK\") is a mask", true},
        {false, "C:\\DL\\A.ZIP D:\\WORK C:\\X", "word 3 (\"C:\\X\")", false},
    };
    for (const auto& c : cases) {
        const std::string message = c.pkzip ? refusal(zip, c.line) : refusal(unzip, c.line);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(message.find("a password cannot hold a blank") != std::string::npos, c.blamesThePassword) << message;
        EXPECT_EQ(message.find("open"), std::string::npos) << message;
        EXPECT_EQ(message.find("sesame"), std::string::npos) << message;
    }
}

TEST(PkunzipOptions, TheFrontEndCommands) {
    auto o = pkunzip::parseCommand(words("-d -o -sPASS C:\\DOWNLOAD\\FILES.ZIP C:\\WORK"));
    EXPECT_TRUE(o.createDirectories);
    EXPECT_FALSE(o.newerOnly);
    EXPECT_TRUE(o.overwrite);
    EXPECT_EQ(o.password, "PASS");
    EXPECT_EQ(o.archive, "C:\\DOWNLOAD\\FILES.ZIP");
    EXPECT_EQ(o.target, "C:\\WORK");
    EXPECT_TRUE(o.masks.empty());

    o = pkunzip::parseCommand(words("-n C:\\tmp D:\\ *.TXT *.DOC"));
    EXPECT_TRUE(o.newerOnly);
    EXPECT_EQ(o.archive, "C:\\tmp");
    EXPECT_EQ(o.target, "D:\\");
    EXPECT_EQ(o.masks, (std::vector<std::string>{"*.TXT", "*.DOC"}));

    o = pkunzip::parseCommand(words("C:\\DL\\A.ZIP"));
    EXPECT_FALSE(o.target);
}

TEST(PkunzipOptions, RefusesBadSwitches) {
    auto parse = [](const std::vector<std::string>& w) { return pkunzip::parseCommand(w); };
    EXPECT_NE(refusal(parse, "-x C:\\A.ZIP").find("unknown switch -x"), std::string::npos);
    EXPECT_NE(refusal(parse, "-do C:\\A.ZIP").find("unknown switch"), std::string::npos);
    EXPECT_NE(refusal(parse, "-d -o").find("no archive"), std::string::npos);
    EXPECT_NE(refusal(parse, "- C:\\A.ZIP").find("unknown switch"), std::string::npos);
    EXPECT_NE(refusal(parse, "-sA\x7f C:\\A.ZIP").find("control character"), std::string::npos);
}

TEST(LharcOptions, TheFrontEndCommands) {
    struct Case {
        const char* line;
        lharc::Action action;
        bool recurse;
        const char* archive;
        const char* target;  // nullptr: none
    };
    const std::vector<Case> cases = {
        {"a D:\\ARC\\tmp ", lharc::Action::Add, false, "D:\\ARC\\tmp", nullptr},
        {"f /r D:\\ARC\\BACKUP ", lharc::Action::Freshen, true, "D:\\ARC\\BACKUP", nullptr},
        {"u D:\\tmp ", lharc::Action::Update, false, "D:\\tmp", nullptr},
        {"m /r D:\\ARC\\old.lzh ", lharc::Action::Move, true, "D:\\ARC\\old.lzh", nullptr},
        {"e -x -p C:\\DL\\GAME.LZH D:\\WORK\\", lharc::Action::Extract, false, "C:\\DL\\GAME.LZH", "D:\\WORK\\"},
        {"e /r -x -p C:\\DL\\GAME.LZH D:\\\\", lharc::Action::Extract, true, "C:\\DL\\GAME.LZH", "D:\\\\"},
        {"E -R C:\\TOOLS.LZH D:", lharc::Action::Extract, true, "C:\\TOOLS.LZH", "D:"},
    };
    for (const auto& c : cases) {
        const auto o = lharc::parseCommand(words(c.line));
        EXPECT_EQ(o.action, c.action) << c.line;
        EXPECT_EQ(o.recurse, c.recurse) << c.line;
        EXPECT_EQ(o.archive, c.archive) << c.line;
        EXPECT_EQ(o.target.value_or("(none)"), c.target ? c.target : "(none)") << c.line;
    }
    const auto o = lharc::parseCommand(words("e /r -x -p C:\\DL\\GAME.LZH D:\\WORK\\"));
    EXPECT_TRUE(o.extendedNames);
    EXPECT_TRUE(o.fullPaths);
    const auto off = lharc::parseCommand(words("a /r /r- D:\\A"));
    EXPECT_FALSE(off.recurse);
    const auto masks = lharc::parseCommand(words("e C:\\A.LZH *.TXT"));  // no backslash: a mask
    EXPECT_FALSE(masks.target);
    EXPECT_EQ(masks.masks, (std::vector<std::string>{"*.TXT"}));
}

TEST(LharcOptions, RefusesBadSwitches) {
    auto parse = [](const std::vector<std::string>& w) { return lharc::parseCommand(w); };
    EXPECT_NE(refusal(parse, "D:\\ARC\\tmp ").find("unknown command"), std::string::npos);  // no mode word
    EXPECT_NE(refusal(parse, "").find("no command"), std::string::npos);
    EXPECT_NE(refusal(parse, "x D:\\A").find("unknown command"), std::string::npos);
    EXPECT_NE(refusal(parse, "a /q D:\\A").find("unknown switch /q"), std::string::npos);
    EXPECT_NE(refusal(parse, "a -rx D:\\A").find("unknown switch"), std::string::npos);
    EXPECT_NE(refusal(parse, "a /r").find("no archive"), std::string::npos);
}

}  // namespace
}  // namespace tz::arc
