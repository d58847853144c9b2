// The trash record of a file from its raw name bytes: the percent encoding of
// Path=, the whole info text and the entry names under files/.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/trash/trash_info.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("-._~/", c) != nullptr);
}

// Decodes Path=, checking that it holds only plain characters and %XX.
std::string Decode(std::string_view encoded) {
    std::string bytes;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            FUZZ_CHECK(IsPlain(encoded[i]));
            bytes.push_back(encoded[i]);
            continue;
        }
        FUZZ_CHECK(i + 2 < encoded.size());
        const int high = HexValue(encoded[i + 1]);
        const int low = HexValue(encoded[i + 2]);
        FUZZ_CHECK(high >= 0 && low >= 0);
        const char byte = static_cast<char>(high * 16 + low);
        FUZZ_CHECK(!IsPlain(byte));  // plain characters are never encoded
        bytes.push_back(byte);
        i += 2;
    }
    return bytes;
}

void CheckInfoText(std::string_view path, std::time_t when) {
    const std::string text = platform::TrashInfoText(path, when);
    constexpr std::string_view kHead = "[Trash Info]\nPath=";
    FUZZ_CHECK(text.starts_with(kHead) && text.back() == '\n');
    size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    FUZZ_CHECK(lines == 3);
    const size_t pathEnd = text.find('\n', kHead.size());
    FUZZ_CHECK(Decode(std::string_view(text).substr(kHead.size(), pathEnd - kHead.size())) == path);
    const std::string_view date = std::string_view(text).substr(pathEnd + 1);
    FUZZ_CHECK(date.starts_with("DeletionDate=") &&
               date.size() == std::strlen("DeletionDate=YYYY-MM-DDThh:mm:ss\n"));
}

bool IsFileName(std::string_view name) {
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

void CheckEntryName(std::string_view name, unsigned attempt) {
    const std::string entry = platform::TrashEntryName(name, attempt);
    FUZZ_CHECK(IsFileName(entry));
    FUZZ_CHECK(entry.size() + platform::kTrashInfoSuffix.size() <= NAME_MAX);
    if (attempt == 1 && name.size() + platform::kTrashInfoSuffix.size() <= NAME_MAX)
        FUZZ_CHECK(entry == name);
    // Every counted try claims a name of its own, so the search for a free
    // one ends. (A shortened first name may look like a counted one, as
    // "stem.2.ext" does when the cut falls there: that try is then skipped.)
    if (attempt > 1) FUZZ_CHECK(entry != platform::TrashEntryName(name, attempt + 1));
}

}  // namespace

// Input: 2 bytes of try number, 5 bytes of time, then the name or path bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const unsigned attempt = 1u + (data[0] | static_cast<unsigned>(data[1]) << 8);
    std::time_t when = 0;
    for (int i = 2; i < 7; ++i) when = when << 8 | data[i];
    when %= 253402300800;  // up to the end of the year 9999
    const std::string_view bytes(reinterpret_cast<const char*>(data + 7), size - 7);

    FUZZ_CHECK(Decode(platform::PercentEncodePath(bytes)) == bytes);
    CheckInfoText(bytes, when);
    if (IsFileName(bytes)) CheckEntryName(bytes, attempt);
    return 0;
}
