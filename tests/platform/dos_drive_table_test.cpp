#include "dos/drive_table.h"

#include "dos_temp_dir.h"

#include <gtest/gtest.h>

namespace {

using tz::dos::DriveTable;
namespace fs = std::filesystem;

TEST(DriveTable, CIsTheHostRootByDefault) {
    DriveTable table;
    EXPECT_EQ(table.hostRoot('C'), fs::path("/"));
    EXPECT_EQ(table.hostRoot('c'), fs::path("/"));
    EXPECT_FALSE(table.isMapped('D'));
    EXPECT_EQ(table.toEnvironment(), "C=/");
    EXPECT_FALSE(DriveTable::empty().isMapped('C'));
}

TEST(DriveTable, MapAndUnmap) {
    DriveTable table;
    EXPECT_TRUE(table.map('d', "/srv/data/"));
    EXPECT_EQ(table.hostRoot('D'), fs::path("/srv/data"));
    EXPECT_TRUE(table.map('C', "/home/me/./dos/../dosc"));  // C: may be mapped elsewhere
    EXPECT_EQ(table.hostRoot('C'), fs::path("/home/me/dosc"));
    EXPECT_FALSE(table.map('E', "relative/dir"));
    EXPECT_FALSE(table.map('1', "/x"));
    EXPECT_FALSE(table.isMapped('E'));
    EXPECT_TRUE(table.unmap('D'));
    EXPECT_FALSE(table.unmap('D'));
    EXPECT_FALSE(table.isMapped('D'));
}

TEST(DriveTable, FirstFreeLetterStartsAtC) {
    DriveTable table = DriveTable::empty();
    EXPECT_EQ(table.firstFreeLetter(), 'C');
    table.map('C', "/");
    EXPECT_EQ(table.firstFreeLetter(), 'D');
    // With C to Z taken the search wraps to A and B, and 0 says that no letter is left.
    for (char l = 'D'; l <= 'Z'; ++l) table.map(l, "/");
    EXPECT_EQ(table.firstFreeLetter(), 'A');
    table.map('A', "/");
    table.map('B', "/");
    EXPECT_EQ(table.firstFreeLetter(), 0);
}

TEST(DriveTable, EnvironmentEscapesAndRoundTrips) {
    DriveTable table;
    table.map('Q', "/odd/dir;with%marks=and blanks");
    table.map('A', "/a");
    const std::string env = table.toEnvironment();
    // The entries come in order of their letters, not of mapping. The separator ";" and the escape
    // sign "%" are written as %3B and %25; "=" and blanks can stay.
    EXPECT_EQ(env, "A=/a;C=/;Q=/odd/dir%3Bwith%25marks=and blanks");
    auto back = DriveTable::fromEnvironment(env);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, table);
}

TEST(DriveTable, EnvironmentHoldsExactlyTheDrivesListed) {
    // Reading accepts a lower-case letter and a closing ";". C: is missing afterwards because it
    // was not listed; the default mapping is not added.
    auto table = DriveTable::fromEnvironment("d=/data;");
    ASSERT_TRUE(table.has_value());
    EXPECT_FALSE(table->isMapped('C'));
    EXPECT_EQ(table->hostRoot('D'), fs::path("/data"));
    auto none = DriveTable::fromEnvironment("");
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, DriveTable::empty());
    EXPECT_EQ(DriveTable::fromEnvironment("C=/a%3b%2fb")->hostRoot('C'), fs::path("/a;/b"));
}

TEST(DriveTable, MalformedEnvironmentIsRefused) {
    for (const char* bad :
         {"C", "C=", "C/", "1=/x", "C=relative", "C=/a;C=/b", "C=/a%", "C=/a%3", "C=/a%zz", "CC=/x"}) {
        EXPECT_FALSE(DriveTable::fromEnvironment(bad).has_value()) << bad;
    }
}

TEST(DriveTable, DosPathOnTheClosestDrive) {
    DriveTable table;
    table.map('D', "/home/u");
    table.map('E', "/home/u/work");
    struct Case {
        const char* host;
        std::optional<std::string> dos;
    };
    const Case cases[] = {
        {"/usr/bin", "C:\\usr\\bin"},
        {"/", "C:\\"},
        {"/home/u", "D:\\"},
        {"/home/u/notes/a.txt", "D:\\notes\\a.txt"},
        {"/home/u/work/x/../y", "E:\\y"},
        {"/home/user/x", "C:\\home\\user\\x"},  // /home/u does not cover /home/user
        {"relative", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(table.toDosPath(fs::path(c.host)), c.dos) << c.host;
    DriveTable onlyD = DriveTable::empty();
    onlyD.map('D', "/home/u");
    EXPECT_EQ(onlyD.toDosPath(fs::path("/usr")), std::nullopt);
    EXPECT_EQ(table.toDosPath(2, fs::path("/home/u/work")), "C:\\home\\u\\work");  // a given drive
}

TEST(DriveTable, DosPathLongerThanTheLimitIsRefused) {
    DriveTable table;
    std::string host = "/";
    while (host.size() < 124) host += "abcdefg/";  // "C:" + this reaches past 127
    EXPECT_EQ(table.toDosPath(fs::path(host)), std::nullopt);
    EXPECT_TRUE(table.toDosPath(fs::path("/abcdefg/abcdefg")).has_value());
}

}  // namespace
