// The record a trashed file leaves and the names it is kept under.
#include <gtest/gtest.h>

#include <climits>
#include <regex>

#include "platform/trash/trash_info.h"

namespace {

using platform::PercentEncodePath;
using platform::TrashEntryName;

struct EncodingCase {
    std::string path;
    std::string encoded;
};

void PrintTo(const EncodingCase& testCase, std::ostream* out) { *out << testCase.path; }

class trash_PercentEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(trash_PercentEncoding, EncodesEveryByteButUnreservedAndSlash) {
    EXPECT_EQ(PercentEncodePath(GetParam().path), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, trash_PercentEncoding,
    testing::Values(EncodingCase{"/tex/Stone_01-a.b~c", "/tex/Stone_01-a.b~c"},
                    EncodingCase{"/tex/a b.bmp", "/tex/a%20b.bmp"},
                    EncodingCase{"/tex/100%.bmp", "/tex/100%25.bmp"},
                    EncodingCase{"/tex/#1?x=y&z+;", "/tex/%231%3Fx%3Dy%26z%2B%3B"},
                    EncodingCase{"/tex/line\nbreak", "/tex/line%0Abreak"},
                    EncodingCase{"/tex/caf\xE9", "/tex/caf%E9"},         // Latin-1, not UTF-8
                    EncodingCase{"/tex/caf\xC3\xA9", "/tex/caf%C3%A9"},  // UTF-8
                    EncodingCase{"rel/\x7F\x01", "rel/%7F%01"}));

TEST(trash_InfoText, HasTheHeaderPathAndLocalDateEachOnALine) {
    const std::string text = platform::TrashInfoText("/tex/a b.bmp", 0);
    EXPECT_TRUE(std::regex_match(
        text, std::regex("\\[Trash Info\\]\nPath=/tex/a%20b\\.bmp\n"
                         "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << text;
}

TEST(trash_InfoText, DateIsLocalTime) {
    // 2004-08-31 22:32:08 UTC, shown in the process's time zone.
    const std::time_t when = 1093991528;
    std::tm local{};
    localtime_r(&when, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S", &local);
    EXPECT_EQ(platform::DeletionDateText(when), expected);
}

TEST(trash_EntryName, CountsBeforeTheExtension) {
    EXPECT_EQ(TrashEntryName("stone.bmp", 1), "stone.bmp");
    EXPECT_EQ(TrashEntryName("stone.bmp", 2), "stone.2.bmp");
    EXPECT_EQ(TrashEntryName("stone.old.bmp", 3), "stone.old.3.bmp");
    EXPECT_EQ(TrashEntryName("stone", 2), "stone.2");
    EXPECT_EQ(TrashEntryName(".hidden", 2), ".hidden.2");
}

constexpr size_t kEntryRoom = NAME_MAX - platform::kTrashInfoSuffix.size();

TEST(trash_EntryName, LongNamesAreShortenedKeepingTheExtension) {
    const std::string name = std::string(251, 'x') + ".bmp";
    const struct {
        unsigned attempt;
        std::string_view ending;
    } cases[] = {{1, "x.bmp"}, {2, "x.2.bmp"}, {1000, "x.1000.bmp"}};
    for (const auto& [attempt, ending] : cases) {
        const std::string entry = TrashEntryName(name, attempt);
        EXPECT_EQ(entry.size(), kEntryRoom) << attempt;
        EXPECT_TRUE(entry.ends_with(ending)) << entry;
    }
    EXPECT_EQ(TrashEntryName(std::string(kEntryRoom, 'y'), 1), std::string(kEntryRoom, 'y'));
}

TEST(trash_EntryName, CutsBetweenUtf8CharactersButAnywhereInOtherBytes) {
    // "é" is two bytes; 300 of them reach past the limit, which is odd-sized.
    std::string utf8;
    for (int i = 0; i < 150; ++i) utf8 += "\xC3\xA9";
    const std::string entry = TrashEntryName(utf8 + ".png", 1);
    ASSERT_LE(entry.size(), kEntryRoom);
    EXPECT_EQ(entry.size() % 2, 0u) << "a character was split";
    EXPECT_TRUE(entry.ends_with("\xC3\xA9.png"));

    const std::string latin1(300, '\xE9');
    EXPECT_EQ(TrashEntryName(latin1, 1), std::string(kEntryRoom, '\xE9'));
}

TEST(trash_EntryName, AnExtensionTooLongToKeepIsCutWithTheName) {
    const std::string name = "a." + std::string(260, 'e');
    const std::string entry = TrashEntryName(name, 2);
    EXPECT_EQ(entry, name.substr(0, kEntryRoom - 2) + ".2");
}

}  // namespace
