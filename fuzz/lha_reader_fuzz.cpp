// The LHA reader over any file, every member decoded: members lie inside the file one after
// the other, a member that decodes gives exactly its stated length, and everything else is a
// damaged archive; nothing else is thrown. What is unpacked stops at a cap, so a small archive
// that expands to gigabytes costs no more than a few hundred kilobytes of work.
#include "fuzz_support.h"
#include "lha/lha_reader.h"
#include "memory_file.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {

constexpr std::size_t kOutputCap = 256 * 1024;
// The first header starts within the reader's search (a self-extracting stub before it).
constexpr std::uint64_t kFirstHeaderReach = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tzfuzz::MemoryFile archive("archive.lzh");
    static tzfuzz::BoundedSink sink(kOutputCap);
    archive.assign(data, size);
    sink.rewind();

    std::optional<tz::arc::lha::ArchiveReader> reader;
    try {
        reader.emplace(archive.path());
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("a readable file did not open: ") + e.what());
    }
    bool first = true, capped = false;
    std::uint64_t end = 0;
    for (;;) {
        std::optional<tz::arc::lha::ArchiveMember> m;
        try {
            m = reader->next();
        } catch (const tz::arc::lha::DamagedArchive&) {
            return 0;
        } catch (const std::exception& e) {
            FUZZ_CHECK(false, std::string("next() threw: ") + e.what());
        }
        if (!m)
            return 0;
        const std::string where = tzfuzz::shown(m->path) + " at " + std::to_string(m->rawOffset) + ", " +
                                  std::to_string(m->rawLength) + " bytes, file " + std::to_string(size);
        FUZZ_CHECK(first ? m->rawOffset <= kFirstHeaderReach : m->rawOffset == end, "a gap before " + where);
        FUZZ_CHECK(m->rawLength > m->compressedSize && m->rawOffset + m->rawLength <= size,
                   "outside the file: " + where);
        FUZZ_CHECK(m->path.size() >= m->name.size() &&
                       m->path.compare(m->path.size() - m->name.size(), m->name.size(), m->name) == 0,
                   "name " + tzfuzz::shown(m->name) + " of " + where);
        FUZZ_CHECK(!(m->isDirectory && m->isSymlink), "a directory and a link: " + where);
        first = false;
        end = m->rawOffset + m->rawLength;
        if (m->isDirectory || m->isSymlink || capped)
            continue;

        const std::size_t before = sink.written();
        try {
            reader->extractTo(sink.fd());
            FUZZ_CHECK(sink.written() - before == m->originalSize, std::to_string(sink.written() - before) +
                                                                       " bytes decoded of " +
                                                                       std::to_string(m->originalSize) + ": " + where);
        } catch (const tz::arc::lha::DamagedArchive&) {
            // As lharc does: the member is reported and the next one read.
        } catch (const std::system_error& e) {
            FUZZ_CHECK(sink.refusedAtEnd(e.code().value(), tz::arc::lha::ArchiveReader::kLargestWrite),
                       std::string("extractTo threw: ") + e.what() + " with " + std::to_string(sink.written()) +
                           " bytes written");
            capped = true;
        } catch (const std::exception& e) {
            FUZZ_CHECK(false, std::string("extractTo threw: ") + e.what());
        }
    }
}
