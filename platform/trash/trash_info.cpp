#include "platform/trash/trash_info.h"

#include <climits>

namespace platform {
namespace {

bool IsUnreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
           byte == '~' || byte == '/';
}

// The value of a hexadecimal digit, -1 for any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the UTF-8 sequence a lead byte starts, 0 when it starts none.
size_t SequenceLength(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    return 0;
}

// The largest length <= limit that does not split a UTF-8 character. Bytes
// that are not UTF-8 are cut anywhere.
size_t CutPoint(std::string_view bytes, size_t limit) {
    if (limit >= bytes.size()) return bytes.size();
    size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && IsContinuationByte(bytes[lead])) --lead;
    if (lead == limit) return limit;
    const size_t length = SequenceLength(static_cast<unsigned char>(bytes[lead]));
    if (length == 0 || lead + length <= limit || lead + length > bytes.size()) return limit;
    for (size_t i = lead + 1; i < lead + length; ++i)
        if (!IsContinuationByte(bytes[i])) return limit;
    return lead > 0 ? lead : limit;
}

}  // namespace

std::string PercentEncodePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes.push_back(text[i]);
            continue;
        }
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

std::string DeletionDateText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(text, length);
}

std::string TrashInfoText(std::string_view originalPath, std::time_t deletedAt) {
    return "[Trash Info]\nPath=" + PercentEncodePath(originalPath) +
           "\nDeletionDate=" + DeletionDateText(deletedAt) + "\n";
}

std::string TrashEntryName(std::string_view name, unsigned attempt) {
    // Appended rather than "." + number: GCC 12 warns falsely (-Wrestrict) on the
    // insertion at the front that operator+ inlines in optimised builds.
    const std::string counter =
        attempt > 1 ? std::string(".").append(std::to_string(attempt)) : std::string();
    const size_t room = NAME_MAX - kTrashInfoSuffix.size() - counter.size();
    // The extension starts at the last dot, unless that dot begins a hidden name.
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot > 0 && name.size() - dot < room;
    std::string_view stem = hasExtension ? name.substr(0, dot) : name;
    const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
    stem = stem.substr(0, CutPoint(stem, room - extension.size()));
    std::string entry(stem);
    entry += counter;
    entry += extension;
    return entry;
}

}  // namespace platform
