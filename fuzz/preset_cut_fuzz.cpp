// The cut of the archive name preset over any item text, in the 128-byte scratch buffer and in a
// block of the text's exact size: up to the first tab, at most 12 characters, upper case, and no
// byte written past the text.
#include "fuzz_support.h"
#include "frame.h"
#include "preset.h"
#include "upper1252.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0')).substr(0, BUFSIZE - 1);
    std::string expected = tzfuzz::ExpectedArchiveName(text);

    tzfuzz::Guarded<BUFSIZE> scratch;
    std::memcpy(scratch.data, text.c_str(), text.size() + 1);
    CutArchiveName(scratch.data);
    FUZZ_CHECK(scratch.intact(), "the cut wrote past the scratch buffer");
    FUZZ_CHECK(std::string(scratch.data) == expected,
               tzfuzz::shown(text) + " cut to " + tzfuzz::shown(scratch.data) + ", wanted " + tzfuzz::shown(expected));

    tzfuzz::ExactText exact(text);
    CutArchiveName(exact.get());
    FUZZ_CHECK(std::string(exact.c_str()) == expected, "the cut in a block of the text's size differs");
    return 0;
}
