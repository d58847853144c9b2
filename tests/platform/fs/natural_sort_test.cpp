// The file list sorts by precomputed keys; NaturalLess, comparing two names
// directly, is the reference on names that probe case, digit runs, leading
// zeros, digits beside the characters around '0'..'9', and raw bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/worker_pool.h"
#include "platform/fs/name_list.h"
#include "platform/fs/natural_order.h"
#include "tests/support/name_lists.h"

namespace {

// Both the pair test and the large sort draw on these names. The long digit runs exceed any
// built-in integer, so they can't be compared by converting them: 300 sevens and 299 sevens with
// an 8 have the same length and differ only in the last digit, while 260 zeros before a 5 make a
// long run of small value. "z\xff" and "9" are two literals because a hex escape takes every hex
// digit after it, and \xff9 does not fit a char.
const std::vector<std::string> kNames = {"",
                                         "a",
                                         "A",
                                         "b",
                                         "tex2",
                                         "tex10",
                                         "tex02",
                                         "tex002",
                                         "tex2a",
                                         "tex2.bmp",
                                         "tex10.bmp",
                                         "Tex2.BMP",
                                         "tex",
                                         "tex/",
                                         "tex:",
                                         "tex ",
                                         "tex0",
                                         "tex00",
                                         "tex000a",
                                         "x01",
                                         "x1",
                                         "x01a",
                                         "x1a",
                                         "1",
                                         "01",
                                         "001",
                                         "0",
                                         "00",
                                         "9",
                                         "10",
                                         "a1b2c3",
                                         "a1b10c3",
                                         "a01b2c03",
                                         "a1b2c3d",
                                         "photo 7.jpg",
                                         "photo 07.jpg",
                                         "photo.jpg",
                                         "photo-1.jpg",
                                         "photo_1.jpg",
                                         "_x",
                                         "[x",
                                         "\x7f",
                                         "\xc3\xa9",
                                         "\xc3\x89",
                                         "\xff",
                                         "z\xff"
                                         "9",
                                         "z9\xff",
                                         "255",
                                         "123456789012345678901234567890",
                                         "123456789012345678901234567891",
                                         "99999999999999999999999999999",
                                         std::string(300, '7'),
                                         std::string(299, '7') + "8",
                                         std::string(260, '0') + "5"};

// Appends the names in the order given, so the list starts as unsorted as its input.
platform::NameList ListOf(const std::vector<std::string>& names) {
    platform::NameList list;
    for (const std::string& name : names) list.push_back(name);
    return list;
}

// The two loops give each pair of different names in both orders, so a sort that left its input
// alone would fail on one of them.
TEST(FormsNaturalSort, EveryPairInTheOrderOfNaturalLess) {
    for (const std::string& a : kNames)
        for (const std::string& b : kNames) {
            // NaturalLess is a strict order: a name is not less than itself, so the check below
            // could not hold for equal names.
            if (a == b) continue;
            platform::NameList pair = ListOf({a, b});
            platform::SortNaturally(pair, nullptr);
            EXPECT_TRUE(platform::NaturalLess(pair[0], pair[1])) << a << " vs " << b;
        }
}

// Enough names for several shares, sorted on a pool (shares merged in rounds,
// an odd one out among them) and alone (shares in turn), as std::sort does.
TEST(FormsNaturalSort, AFolderOfNamesAsStdSortWithNaturalLessOnAPoolAndAlone) {
    std::vector<std::string> names = kNames;
    // Multiplying by 7919 modulo 200,003 scatters the numbers without repeating one, as the two
    // share no factor and i stays below the modulus. For i = 25 the number is 197,975, giving
    // "Tex197975.bmp"; for i = 26 it wraps to 5,891, giving "Tex5891.JPG". The largest product is
    // about 1.19 billion, which fits a 32-bit int.
    for (int i = 0; i < 150'000; ++i)
        names.push_back((i % 3 ? "Tex" : "tex") + std::to_string(i * 7919 % 200'003) +
                        (i % 2 ? ".bmp" : ".JPG"));
    // The copy is what gets sorted; names stays unsorted, since both lists below are built from
    // it.
    std::vector<std::string> expected = names;
    // std::sort is not stable, but that can't blur the comparison as long as NaturalLess puts any
    // two different names in a definite order; identical names are interchangeable.
    std::sort(expected.begin(), expected.end(), platform::NaturalLess);
    platform::WorkerPool pool(4);
    platform::NameList shared = ListOf(names);
    platform::SortNaturally(shared, &pool);
    EXPECT_EQ(testsupport::Strings(shared), expected);
    platform::NameList alone = ListOf(names);
    platform::SortNaturally(alone, nullptr);
    EXPECT_EQ(testsupport::Strings(alone), expected);
}

TEST(FormsNaturalSort, AStoppedSortKeepsEveryName) {
    std::vector<std::string> names;
    // All 200,000 names differ, so one lost or doubled by the sort would show in the comparison.
    for (int i = 0; i < 200'000; ++i) names.push_back("n" + std::to_string(i * 7919 % 200'003));
    platform::NameList list = ListOf(names);
    std::stop_source stop;
    // The stop is requested before the sort begins, so its token already reads as stopped on the
    // first look.
    stop.request_stop();
    platform::SortNaturally(list, nullptr, stop.get_token());
    std::vector<std::string> kept = testsupport::Strings(list);
    // A stopped sort promises no order here, so both sides are put in plain byte order and only
    // the names themselves are compared.
    std::sort(kept.begin(), kept.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(kept, names);
}

}  // namespace
