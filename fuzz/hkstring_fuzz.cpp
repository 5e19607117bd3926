// The hot key text over every key code and every flag word, with the names looked up in the
// library's string table through a runtime: prefixes and name exactly as the table gives them,
// zero-terminated within the 80 bytes, nothing written past the text buffer or the scratch buffer.
#include "fuzz_support.h"
#include "runtime/runtime.h"
#include "tzhk.h"

#include <cstdint>
#include <map>

extern "C" const tz::ModuleDescriptor* TazleModuleDescriptor();

namespace {

tz::Runtime* gRuntime;
HINSTANCE gInst;

// The key-name table, written out on its own.
const std::map<int, std::string>& Names() {
    static const std::map<int, std::string> names = [] {
        std::map<int, std::string> m = {
            {3, "Break"},   {8, "BackSpace"},   {9, "Tab"},       {12, "Clear"},       {13, "Return"},
            {27, "ESC"},    {32, "Space Bar"},  {33, "Page Up"},  {34, "Page Down"},   {35, "End"},
            {36, "Home"},   {37, "Left Arrow"}, {38, "Up Arrow"}, {39, "Right Arrow"}, {40, "Down Arrow"},
            {45, "Insert"}, {46, "Delete"},     {47, "Num 0"},    {106, "Num *"},      {107, "Num +"},
            {109, "Num -"}, {110, "Num ."},     {111, "Num /"},
        };
        for (int n = 0; n <= 9; n++) m[96 + n] = "Num " + std::to_string(n);
        for (int n = 1; n <= 16; n++) m[111 + n] = "F" + std::to_string(n);
        return m;
    }();
    return names;
}

std::string Expected(WORD key, WORD flags) {
    std::string name;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        name = std::string(1, static_cast<char>(key));
    } else if ((key >= 1 && key <= 47) || (key >= 96 && key <= 144)) {
        auto it = Names().find(key);
        name = it == Names().end() ? "" : it->second;
    } else {
        return "None";
    }
    std::string s;
    if (flags & 1)
        s += "Alt ";
    if (flags & 4)
        s += "Ctl ";
    if (flags & 2)
        s += "Shift ";
    return s + name;
}

}  // namespace

namespace {
void CheckText(WORD key, WORD flags);
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tz::RuntimeOptions opts;
    opts.moduleDir = "/nonexistent-module-dir";
    opts.moveOnUnlock = true;
    gRuntime = new tz::Runtime(opts);  // kept for the whole run
    gRuntime->registerBuiltinModule(*TazleModuleDescriptor());
    gInst = GetModuleHandle("TZHOTKEY");
    if (!gInst)
        std::abort();
    // Every key code with every combination of the three flags, once, before the inputs.
    for (unsigned key = 0; key <= 0xFFFF; key++)
        for (WORD flags = 0; flags < 8; flags++) CheckText(static_cast<WORD>(key), flags);
    return 0;
}

namespace {

// One text, checked: into a guarded buffer and into a block of exactly 80 bytes.
void CheckText(WORD key, WORD flags) {
    const std::string expected = Expected(key, flags);
    // The registration's scratch buffer, which holds one formatted character.
    auto scratch = tzfuzz::ExactBlock(HK_BUFSIZE);
    buf = scratch.get();

    tzfuzz::Guarded<HK_BUFSIZE> text;
    FUZZ_CHECK(BuildHKString(text.data, key, flags, gInst) == 1, "the result is 1");
    FUZZ_CHECK(text.intact() && text.terminated(), "the text ran past its 80 bytes");
    FUZZ_CHECK(std::string(text.data) == expected, "key " + std::to_string(key) + " flags " + std::to_string(flags) +
                                                       ": " + tzfuzz::shown(text.data) + ", wanted " +
                                                       tzfuzz::shown(expected));

    auto exact = tzfuzz::ExactBlock(HK_BUFSIZE);
    BuildHKString(exact.get(), key, flags, gInst);
    FUZZ_CHECK(std::string(exact.get()) == expected, "the text in a block of 80 bytes differs");
    buf = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const WORD key = in.ConsumeIntegral<WORD>();
    const WORD flags = in.ConsumeIntegral<WORD>();
    CheckText(key, flags);
    return 0;
}
