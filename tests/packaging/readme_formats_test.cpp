// The README lists the formats of the format table, each with its file names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/picture/shared/picture_formats.h"

namespace {

// The lines between the README's two marks, as they stand.
std::string ReadmeFormatList() {
    std::ifstream in(MOSAIVO_SOURCE_DIR "/README.md");
    std::string list, line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.starts_with("<!-- The formats of ")) {
            inside = true;
        } else if (line.starts_with("<!-- End of the formats.")) {
            return list;
        } else if (inside) {
            list += line + '\n';
        }
    }
    return "(the README has no list of formats between its marks)";
}

TEST(Readme, ListsTheFormatsOfTheFormatTable) {
    std::ostringstream expected;
    expected << "| Format | File names |\n|---|---|\n";
    for (const platform::picture::PictureFormat& format : platform::picture::kPictureFormats) {
        expected << "| " << format.name << " |";
        for (const std::string_view suffix : platform::picture::ListEntries(format.suffixes))
            expected << " `*." << suffix << '`';
        expected << " |\n";
    }
    EXPECT_EQ(ReadmeFormatList(), expected.str());
}

}  // namespace
