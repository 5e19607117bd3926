// The hot key text: prefixes by the modifier flags and the key's name from the library's string
// table, looked up through the runtime as the dialog does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "runtime/runtime.h"
#include "tzhk.h"

extern "C" const tz::ModuleDescriptor* TazleModuleDescriptor();

namespace {

class HotKeyText : public testing::Test {
protected:
    void SetUp() override {
        tz::RuntimeOptions opts;
        opts.moduleDir = std::filesystem::temp_directory_path();
        runtime = std::make_unique<tz::Runtime>(opts);
        runtime->registerBuiltinModule(*TazleModuleDescriptor());
        hInst = GetModuleHandle("TZHOTKEY");
        ASSERT_NE(hInst, 0);
        savedBuf = buf;
        buf = scratch;  // the registration's scratch buffer, which the text uses for one character
    }
    void TearDown() override {
        buf = savedBuf;
        runtime.reset();
    }

    std::string Text(WORD key, WORD flags) {
        char out[HK_BUFSIZE];
        std::memset(out, 'x', sizeof(out));
        EXPECT_EQ(BuildHKString(out, key, flags, hInst), 1);
        EXPECT_NE(std::memchr(out, '\0', sizeof(out)), nullptr);
        return out;
    }

    std::unique_ptr<tz::Runtime> runtime;
    HINSTANCE hInst = 0;
    char scratch[HK_BUFSIZE] = {};
    LPSTR savedBuf = nullptr;
};

struct TextCase {
    WORD key, flags;
    const char* text;
};

TEST_F(HotKeyText, Examples) {
    const TextCase cases[] = {
        {65, 5, "Alt Ctl A"},
        {112, 7, "Alt Ctl Shift F1"},
        {48, 2, "Shift 0"},
        {59, 1, "None"},  // no name: the prefix is dropped
        {0, 0, "None"},   // an entry never programmed
        {0, 7, "None"},
        {47, 0, "Num 0"},  // id 583, also that of code 96
        {108, 4, "Ctl "},  // an id without text: the prefixes alone
        {144, 0, ""},
        {39, 7, "Alt Ctl Shift Right Arrow"},  // the longest text
        {65, 8, "A"},                          // higher flag bits are ignored
        {65, 0xFFFF, "Alt Ctl Shift A"},
        {57, 0, "9"},
        {90, 1, "Alt Z"},
        {13, 0, "Return"},
        {27, 0, "ESC"},
        {116, 6, "Ctl Shift F5"},
        {1, 2, "Shift "},
        {58, 0, "None"},
        {64, 4, "None"},
        {91, 0, "None"},
        {95, 0, "None"},
        {145, 2, "None"},
        {0xFFFF, 0, "None"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Text(c.key, c.flags), c.text) << "key " << c.key << " flags " << c.flags;
}

// Every code's name without prefixes, against the key-name table.
TEST_F(HotKeyText, EveryKeyName) {
    std::map<int, std::string> names = {
        {3, "Break"},      {8, "BackSpace"},    {9, "Tab"},         {12, "Clear"},  {13, "Return"}, {27, "ESC"},
        {32, "Space Bar"}, {33, "Page Up"},     {34, "Page Down"},  {35, "End"},    {36, "Home"},   {37, "Left Arrow"},
        {38, "Up Arrow"},  {39, "Right Arrow"}, {40, "Down Arrow"}, {45, "Insert"}, {46, "Delete"}, {47, "Num 0"},
        {106, "Num *"},    {107, "Num +"},      {109, "Num -"},     {110, "Num ."}, {111, "Num /"},
    };
    for (int n = 0; n <= 9; ++n) names[96 + n] = "Num " + std::to_string(n);
    for (int n = 1; n <= 16; ++n) names[111 + n] = "F" + std::to_string(n);

    for (int key = 0; key <= 300; ++key) {
        std::string expected;
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
            expected = std::string(1, static_cast<char>(key));
        else if ((key >= 1 && key <= 47) || (key >= 96 && key <= 144))
            expected = names.count(key) ? names[key] : "";
        else
            expected = "None";
        EXPECT_EQ(Text(static_cast<WORD>(key), 0), expected) << "key " << key;
    }
}

}  // namespace
