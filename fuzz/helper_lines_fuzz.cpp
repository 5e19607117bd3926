// Any output of zip or unzip, any status: each line is read without a fault, and the messages
// made from them hold no byte of the output, only the programs' own words (printable ASCII), with
// the members named by the callback.
#include "fuzz_support.h"
#include "zip/info_zip.h"

#include <cstdint>
#include <string>

namespace {

bool ownWords(const std::string& message) {
    for (const char c : message)
        if (c < 0x20 || c > 0x7E)
            return false;
    return message.find("fuzzed") == std::string::npos;  // no text of the lines themselves
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    tz::arc::ProcessResult result;
    result.exitCode = data[0];
    std::string line;
    for (std::size_t i = 1; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            result.lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    result.lines.push_back("fuzzed " + line);  // a mark that must not come through
    for (const auto& l : result.lines) {
        const auto read = tz::arc::zip::readUnzipLine(l);
        FUZZ_CHECK(read.name.size() <= l.size(), tzfuzz::shown(l));
        tz::arc::zip::isOtherZipLine(l);
    }
    const tz::arc::zip::ShownName shown = [](std::string_view) { return std::optional<std::string>("E:\\MEMBER"); };
    for (const auto& message :
         {tz::arc::zip::unzipOutcome(result).message, tz::arc::zip::unzipOutcome(result, shown).message,
          tz::arc::zip::zipOutcome(result, "D:\\A.ZIP", shown).message})
        FUZZ_CHECK(ownWords(message), tzfuzz::shown(message));
    return 0;
}
