// The file list's name matching (';'-separated masks with '*' and '?') and
// its natural order, on arbitrary names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/folder_listing.h"
#include "platform/fs/name_list.h"
#include "platform/fs/natural_order.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using platform::FileMasks;
using platform::NaturalLess;

std::vector<std::string> Pieces(std::string_view bytes) {
    std::vector<std::string> pieces;
    for (;;) {
        const size_t end = bytes.find('\0');
        pieces.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos) return pieces;
        bytes.remove_prefix(end + 1);
    }
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A strict weak order, and total: distinct names never compare equal, so the
// list order never depends on how the folder was read.
void CheckOrder(const std::string& a, const std::string& b, const std::string& c) {
    FUZZ_CHECK(!NaturalLess(a, a));
    FUZZ_CHECK(!(NaturalLess(a, b) && NaturalLess(b, a)));
    if (a != b) FUZZ_CHECK(NaturalLess(a, b) || NaturalLess(b, a));
    if (NaturalLess(a, b) && NaturalLess(b, c)) FUZZ_CHECK(NaturalLess(a, c));
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes in the character at name[i]: a whole UTF-8 sequence, else one byte.
size_t CharacterSize(std::string_view name, size_t i) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const size_t size = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (lead >= 0xF8 || i + size > name.size()) return 1;
    for (size_t k = 1; k < size; ++k)
        if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return 1;
    return size;
}

// The plain definition of one mask, tried every way: '*' any run of whole
// characters, '?' one character, any other byte itself without regard to
// case. can[m][n]: the mask from byte m matches the name from byte n.
bool ReferenceMatch(std::string_view mask, std::string_view name) {
    std::vector<std::vector<char>> can(mask.size() + 1, std::vector<char>(name.size() + 1, 0));
    can[mask.size()][name.size()] = 1;
    for (size_t m = mask.size(); m-- > 0;) {
        for (size_t n = name.size() + 1; n-- > 0;) {
            const bool more = n < name.size();
            const size_t next = more ? n + CharacterSize(name, n) : n;
            if (mask[m] == '*')
                can[m][n] = can[m + 1][n] || (more && can[m][next]);
            else if (mask[m] == '?')
                can[m][n] = more && can[m + 1][next];
            else
                can[m][n] = more && Fold(mask[m]) == Fold(name[n]) && can[m + 1][n + 1];
        }
    }
    return can[0][0];
}

bool IsLiteralMask(std::string_view name) {
    return !name.empty() && name.find_first_of("*?;") == std::string_view::npos &&
           name.front() != ' ' && name.back() != ' ';
}

void CheckMasks(const std::string& pattern, const std::string& other, const std::string& name) {
    const bool matches = FileMasks(pattern).matches(name);
    // Masks are alternatives.
    FUZZ_CHECK(FileMasks(pattern + ";" + other).matches(name) ==
               (matches || FileMasks(other).matches(name)));
    // Letters match without regard to case.
    FUZZ_CHECK(FileMasks(Upper(pattern)).matches(name) == matches);
    FUZZ_CHECK(FileMasks("*").matches(name) && FileMasks("*.*").matches(name));
    // One short mask, without separators or edge spaces, as its plain definition has it.
    if (pattern.size() <= 12 && !pattern.empty() && pattern.find(';') == std::string::npos &&
        pattern.front() != ' ' && pattern.back() != ' ' && pattern != "*.*" && name.size() <= 64)
        FUZZ_CHECK(matches == ReferenceMatch(pattern, name));
    if (IsLiteralMask(name)) {
        FUZZ_CHECK(FileMasks(name).matches(Upper(name)));
        FUZZ_CHECK(FileMasks("*" + name).matches("x" + name));
        FUZZ_CHECK(FileMasks(name + "*").matches(name + "x"));
        FUZZ_CHECK(FileMasks("?" + name).matches("x" + name));
    }
}

}  // namespace

// Input: pattern, second pattern and three names, separated by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces =
        Pieces(std::string_view(reinterpret_cast<const char*>(data), size));
    pieces.resize(std::max<size_t>(pieces.size(), 5));
    CheckMasks(pieces[0], pieces[1], pieces[2]);
    CheckMasks(pieces[1], pieces[0], pieces[3]);
    CheckOrder(pieces[2], pieces[3], pieces[4]);
    CheckOrder(pieces[4], pieces[2], pieces[3]);
    std::vector<std::string> names(pieces.begin() + 2, pieces.end());
    platform::NameList list;
    for (const std::string& name : names) list.push_back(name);
    std::sort(names.begin(), names.end(), NaturalLess);
    for (size_t i = 1; i < names.size(); ++i) FUZZ_CHECK(!NaturalLess(names[i], names[i - 1]));
    // The file list's sort by keys gives the same order.
    platform::SortNaturally(list, nullptr);
    for (size_t i = 0; i < names.size(); ++i) FUZZ_CHECK(list[i] == names[i]);
    return 0;
}
