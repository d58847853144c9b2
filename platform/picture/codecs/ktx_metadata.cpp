#include "platform/picture/codecs/ktx_metadata.h"

#include <cstdint>

namespace platform::picture {

std::optional<std::string_view> KtxMetadata::value(std::string_view key) const {
    std::size_t at = 0;
    while (block_.size() - at >= 4) {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint32_t byte = static_cast<std::uint8_t>(block_[at + i]);
            length |= byte << (8 * (bigEndian_ ? 3 - i : i));
        }
        at += 4;
        if (length > block_.size() - at) return std::nullopt;
        const std::string_view pair = block_.substr(at, length);
        const std::size_t end = pair.find('\0');
        if (end != std::string_view::npos && pair.substr(0, end) == key)
            return pair.substr(end + 1);
        at += (std::size_t(length) + 3) / 4 * 4;
        if (at > block_.size()) return std::nullopt;
    }
    return std::nullopt;
}

KtxOrientation KtxMetadata::orientation() const {
    KtxOrientation orientation;
    std::string_view text = value("KTXorientation").value_or("");
    text = text.substr(0, text.find('\0'));
    // KTX 1 names the axes ("S=r,T=u"); KTX2 gives one letter per axis.
    const auto axis = [&](char name, std::size_t position) -> char {
        if (text.find('=') == std::string_view::npos)
            return position < text.size() ? text[position] : '\0';
        const char named[] = {name, '='};
        const std::size_t at = text.find(std::string_view(named, 2));
        return at != std::string_view::npos && at + 2 < text.size() ? text[at + 2] : '\0';
    };
    orientation.rightToLeft = axis('S', 0) == 'l';
    orientation.bottomUp = axis('T', 1) == 'u';
    return orientation;
}

}  // namespace platform::picture
