// The PKUNZIP command over any settings record, paths, archive name and password, short and long:
// the whole command as its pieces give it, or a refusal.
#include "command_check.h"
#include "tzlpkuz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    config c{};
    c.pku_dirs = in.ConsumeBool() ? in.ConsumeIntegral<SHORT>() : 0;
    c.pku_newer = in.ConsumeBool() ? in.ConsumeIntegral<SHORT>() : 0;
    c.pku_overwrite = in.ConsumeBool() ? in.ConsumeIntegral<SHORT>() : 0;
    c.pku_unscramble = in.ConsumeBool() ? in.ConsumeIntegral<SHORT>() : 0;
    int cbMsg = in.ConsumeIntegralInRange<int>(0, 200);
    std::string src = tzfuzz::ConsumeText(in, 200);
    std::string dst = tzfuzz::ConsumeText(in, 200);
    std::string zip = tzfuzz::ConsumeText(in, 40);
    std::string pass = tzfuzz::ConsumeText(in, 40);

    tzfuzz::ExactText tSrc(src), tDst(dst), tZip(zip), tPass(pass);
    auto built = tzfuzz::BuildBoth(
        [&](LPSTR lpCmd) { return BuildUnzipCmd(lpCmd, &c, tSrc.c_str(), tDst.c_str(), tZip.c_str(), tPass.c_str()); });
    std::string inputs = "record " + std::to_string(c.pku_dirs) + " " + std::to_string(c.pku_newer) + " " +
                         std::to_string(c.pku_overwrite) + " " + std::to_string(c.pku_unscramble) + "\nsrc " +
                         tzfuzz::shown(src) + "\ndst " + tzfuzz::shown(dst) + "\nzip " + tzfuzz::shown(zip) +
                         "\npass " + tzfuzz::shown(pass);

    if (src.empty()) {
        // No directory to name the archive in: refused.
        FUZZ_CHECK(built.result == CMD_NOSOURCE && built.command.empty(), inputs);
        return 0;
    }
    if (c.pku_unscramble != 0 && pass.find(' ') != std::string::npos) {
        // A password with a blank would reach pkunzip as two words: refused.
        FUZZ_CHECK(built.result == CMD_PASSBLANK && built.command.empty(), inputs);
        return 0;
    }
    std::string s = "pkunzip ";
    if (c.pku_dirs)
        s += "-d ";
    if (c.pku_newer)
        s += "-n ";
    if (c.pku_overwrite)
        s += "-o ";
    std::size_t passAt = 0;
    bool withPass = c.pku_unscramble != 0 && !pass.empty();
    if (withPass) {
        s += "-s";
        passAt = s.size();
        s += pass + " ";
    }
    s += src;
    if (src.back() != '\\')
        s += "\\";
    s += zip + " " + dst;

    tzfuzz::CheckCommand(built, CMD_OK, CMD_TOOLONG, s, withPass ? pass : "", passAt, inputs);
    if (built.result == CMD_OK)
        tzfuzz::CheckFailureMessage(built.command, cbMsg);
    return 0;
}
