// Where encoded bytes go: a growing buffer in memory, or an archive file (see file_sink.h).
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tz::arc::lha {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

class VectorSink final : public ByteSink {
public:
    void write(std::span<const std::uint8_t> bytes) override { data_.insert(data_.end(), bytes.begin(), bytes.end()); }
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::vector<std::uint8_t> take() { return std::move(data_); }

private:
    std::vector<std::uint8_t> data_;
};

}  // namespace tz::arc::lha
