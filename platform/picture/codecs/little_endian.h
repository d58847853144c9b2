#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/picture/shared/decode_error.h"

namespace platform::picture {

// Bounds-checked little-endian fields of a byte buffer; reading past its end
// means the file was cut short.
class LittleEndian {
  public:
    explicit LittleEndian(std::string_view bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::uint8_t u8(std::size_t at) const {
        require(at, 1);
        return static_cast<std::uint8_t>(bytes_[at]);
    }
    std::uint16_t u16(std::size_t at) const {
        require(at, 2);
        return static_cast<std::uint16_t>(raw(at) | raw(at + 1) << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        require(at, 4);
        return raw(at) | raw(at + 1) << 8 | raw(at + 2) << 16 | raw(at + 3) << 24;
    }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

  private:
    std::uint32_t raw(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    void require(std::size_t at, std::size_t count) const {
        if (at > bytes_.size() || count > bytes_.size() - at) ThrowDamaged("cut short");
    }

    std::string_view bytes_;
};

}  // namespace platform::picture
