// The file list's name matching (';'-separated masks with '*' and '?') and
// its natural order, on arbitrary names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/folder_listing.h"
#include "tests/fuzz/fs/fuzz_check.h"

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
    std::sort(names.begin(), names.end(), NaturalLess);
    for (size_t i = 1; i < names.size(); ++i) FUZZ_CHECK(!NaturalLess(names[i], names[i - 1]));
    return 0;
}
