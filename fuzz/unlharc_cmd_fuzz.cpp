// The LHARC extracting command over any settings record, paths and archive name, short and long:
// the whole command as its pieces give it, or a refusal.
#include "command_check.h"
#include "tzlulha.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    config c{};
    c.ulh_dirs = in.ConsumeBool() ? in.ConsumeIntegral<SHORT>() : 0;
    int cbMsg = in.ConsumeIntegralInRange<int>(0, 200);
    std::string src = tzfuzz::ConsumeText(in, 200);
    std::string dst = tzfuzz::ConsumeText(in, 200);
    std::string arc = tzfuzz::ConsumeText(in, 40);

    tzfuzz::ExactText tSrc(src), tDst(dst), tArc(arc);
    auto built = tzfuzz::BuildBoth(
        [&](LPSTR lpCmd) { return BuildUnlharcCmd(lpCmd, &c, tSrc.c_str(), tDst.c_str(), tArc.c_str()); });
    std::string inputs = "record " + std::to_string(c.ulh_dirs) + "\nsrc " + tzfuzz::shown(src) + "\ndst " +
                         tzfuzz::shown(dst) + "\narc " + tzfuzz::shown(arc);

    if (src.empty()) {
        FUZZ_CHECK(built.result == CMD_NOSOURCE && built.command.empty(), inputs);
        return 0;
    }
    std::string s = "lharc e ";
    if (c.ulh_dirs)
        s += "/r ";
    s += "-x -p " + src;
    if (src.back() != '\\')
        s += "\\";
    s += arc + " " + dst + "\\";

    tzfuzz::CheckCommand(built, CMD_OK, CMD_TOOLONG, s, "", 0, inputs);
    if (built.result == CMD_OK)
        tzfuzz::CheckFailureMessage(built.command, cbMsg);
    return 0;
}
