// What lharc writes reads back the same: any content through the lh5 encoder (any settings, so
// blocks of one token and matches cut short at once are covered), under any name, directory,
// time and mode the header holds, comes out of the reader and liblhasa's decoder byte for byte.
#include "fuzz_support.h"
#include "lha/lha_reader.h"
#include "lha/lha_writer.h"
#include "memory_file.h"

#include <cstdint>
#include <vector>

namespace {

// Name bytes that every LHA reader keeps as they are: no separator, no byte that a level-1
// header or liblhasa takes for one.
const std::string kNameBytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-~!#$%&()+,;=@[]^{} '";

std::string namePart(FuzzedDataProvider& in, std::size_t max) {
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, max);
    std::string part;
    for (std::size_t i = 0; i < n; i++)
        part += kNameBytes[in.ConsumeIntegralInRange<std::size_t>(0, kNameBytes.size() - 1)];
    // "." and ".." name no file of their own.
    if (part.find_first_not_of('.') == std::string::npos)
        part += 'x';
    return part;
}

std::vector<std::uint8_t> readAll(int fd) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
    FUZZ_CHECK(::pread(fd, out.data(), out.size(), 0) == static_cast<ssize_t>(out.size()), "reading back");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tz::arc::lha;
    FuzzedDataProvider in(data, size);
    MemberHeader header;
    const auto depth = in.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < depth; i++) header.directory += namePart(in, 24) + "/";
    // Past 230 bytes the name goes into an extended header.
    header.name = namePart(in, in.ConsumeBool() ? 300 : 12);
    header.modified = in.ConsumeIntegral<std::uint32_t>();
    if (in.ConsumeBool())
        header.unixMode = static_cast<std::uint16_t>(0100000 | (in.ConsumeIntegral<std::uint16_t>() & 07777));
    Lh5Settings settings;
    settings.maxChain = in.ConsumeIntegralInRange<unsigned>(1, 256);
    settings.niceLength = in.ConsumeIntegralInRange<unsigned>(kMinMatch, kMaxMatch);
    settings.blockTokens = in.ConsumeIntegralInRange<unsigned>(1, 65535);
    const std::vector<std::uint8_t> content = in.ConsumeRemainingBytes<std::uint8_t>();
    const std::string path = header.directory + header.name;

    static tzfuzz::MemoryFile source("source"), archive("archive.lzh"), extracted("extracted");
    source.assign(content.data(), content.size());
    archive.assign(nullptr, 0);
    extracted.assign(nullptr, 0);
    ::lseek(source.fd(), 0, SEEK_SET);
    ::lseek(archive.fd(), 0, SEEK_SET);
    ::lseek(extracted.fd(), 0, SEEK_SET);

    MemberHeader written;
    {
        ArchiveWriter writer(archive.fd(), settings);
        written = writer.addFile(source.fd(), header);
        writer.finish();
    }
    FUZZ_CHECK(written.originalSize == content.size(), "the stated size");

    try {
        ArchiveReader reader(archive.path());
        const auto m = reader.next();
        FUZZ_CHECK(m.has_value(), "no member in the archive of " + tzfuzz::shown(path));
        FUZZ_CHECK(m->path == path && m->name == header.name,
                   tzfuzz::shown(m->path) + " came back for " + tzfuzz::shown(path));
        FUZZ_CHECK(m->method == written.method && m->originalSize == content.size() && m->crc == written.crc,
                   m->method + " " + std::to_string(m->originalSize) + " bytes came back, was " + written.method + " " +
                       std::to_string(content.size()));
        FUZZ_CHECK(m->modified == header.modified,
                   std::to_string(m->modified) + " came back for " + std::to_string(header.modified));
        FUZZ_CHECK(m->unixMode.has_value() == header.unixMode.has_value() &&
                       (!header.unixMode || (*m->unixMode & 0177777) == *header.unixMode),
                   "the mode of " + tzfuzz::shown(path));
        reader.extractTo(extracted.fd());
        FUZZ_CHECK(readAll(extracted.fd()) == content, "the content of " + tzfuzz::shown(path) + " changed");
        FUZZ_CHECK(!reader.next().has_value(), "a second member");
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("reading back ") + tzfuzz::shown(path) + ": " + e.what());
    }
    return 0;
}
