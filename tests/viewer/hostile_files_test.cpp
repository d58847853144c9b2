// A folder of files nobody checked: each hostile file only beeps and says so
// in the title, and the good file clicked next shows as usual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/form1_fixture.h"
#include "viewer/rules/titles.h"

namespace viewer::testing {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) bytes.push_back(static_cast<char>(value));
    return bytes;
}

// Every file goes through the real decoder helper, which fails on it.
using HostileFiles = Form1Test;

TEST_F(HostileFiles, BeepAndTheNextGoodFileShows) {
    const struct {
        const char* name;
        std::string bytes;
    } hostile[] = {
        {"a-empty.bmp", ""},
        // A bitmap header claiming 65535 × 65535 pixels, with no pixels.
        {"b-huge.bmp",
         "BM" + Bytes({0x36, 0,    0, 0, 0,    0,    0, 0, 0x36, 0, 0,  0, 40, 0, 0, 0,
                       0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 1,    0, 24, 0, 0,  0, 0, 0})},
        {"c-cut.gif", "GIF89a" + Bytes({0x10, 0, 0x10, 0, 0x80})},
        {"d-garbage.wmf", Bytes({0xD7, 0xCD, 0xC6, 0x9A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"e-lying.ico", Bytes({0, 0,  1, 0,    0xFF, 0xFF, 16, 16,   0,    0, 1,
                               0, 32, 0, 0xFF, 0xFF, 0,    0,  0xFF, 0xFF, 0, 0})},
    };
    for (const auto& file : hostile) folder_.write(file.name, file.bytes);
    const QImage texture = DistinctTexture(7, 5);
    const std::string good = SaveTexture(folder_, "z-good.bmp", texture);
    start();
    ASSERT_EQ(listedNames().size(), std::size(hostile) + 1);

    const int goodIndex = static_cast<int>(std::size(hostile));
    for (int index = 0; index < goodIndex; ++index) {
        SCOPED_TRACE(listedNames()[index]);
        const int beepsBefore = beeps_;
        clickEntry(index);
        EXPECT_EQ(beeps_, beepsBefore + 1);
        EXPECT_EQ(form_->windowTitle(), FailureTitle());
        clickEntry(goodIndex);
        EXPECT_EQ(form_->windowTitle(), FileTitle(good, 7, 5));
        EXPECT_TRUE(tiledWith(texture));
    }
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace viewer::testing
