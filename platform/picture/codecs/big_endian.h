#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/picture/shared/decode_error.h"

namespace platform::picture {

// Bounds-checked big-endian fields of a byte buffer (Photoshop files);
// reading past its end means the file was cut short.
class BigEndian {
  public:
    explicit BigEndian(std::string_view bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::uint8_t u8(std::size_t at) const {
        require(at, 1);
        return raw(at);
    }
    std::uint16_t u16(std::size_t at) const {
        require(at, 2);
        return static_cast<std::uint16_t>(raw(at) << 8 | raw(at + 1));
    }
    std::uint32_t u32(std::size_t at) const {
        require(at, 4);
        return std::uint32_t{raw(at)} << 24 | std::uint32_t{raw(at + 1)} << 16 |
               std::uint32_t{raw(at + 2)} << 8 | raw(at + 3);
    }
    std::uint64_t u64(std::size_t at) const { return std::uint64_t{u32(at)} << 32 | u32(at + 4); }
    // The `count` bytes at `at`, all of them inside the buffer.
    std::string_view span(std::size_t at, std::size_t count) const {
        require(at, count);
        return bytes_.substr(at, count);
    }

  private:
    std::uint8_t raw(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    void require(std::size_t at, std::size_t count) const {
        if (at > bytes_.size() || count > bytes_.size() - at) ThrowDamaged("cut short");
    }

    std::string_view bytes_;
};

}  // namespace platform::picture
