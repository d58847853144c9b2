// No byte of a user's file is decoded in the viewer's process: after loading
// one file of every kind, it maps none of the codec libraries and none of
// Qt's image format plugins. The files are made by ImageMagick in a process
// of its own, and this test program links no codec, so whatever is mapped
// came in through loading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(DecoderIsolation, NoCodecComesIntoTheViewer) {
    const testsupport::TempFolder folder;
    std::vector<std::string> files{
        folder.write("red.wmf", picturetest::RedRectangleWmf(96, 96, 96))};
    // (ImageMagick's TGAs are run-length coded, which Qt's reader declines.)
    for (const char* suffix :
         {"bmp", "gif", "png", "jpg", "tif", "webp", "ico", "exr", "psd", "dds", "hdr"}) {
        const std::string file = folder.file(std::string("red.") + suffix);
        const std::string command = "convert -size 8x8 xc:red '" + file + "' 2>/dev/null";
        if (std::system(command.c_str()) == 0) files.push_back(file);
    }
    if (files.size() == 1) GTEST_SKIP() << "needs ImageMagick's convert to make the files";
    int shown = 0;
    for (const std::string& file : files) {
        try {
            shown += platform::picture::LoadPicture(file).isNull() ? 0 : 1;
        } catch (const platform::Failure& failure) {
            ADD_FAILURE() << failure.what();
        }
    }
    EXPECT_EQ(shown, static_cast<int>(files.size()));
    std::ifstream maps("/proc/self/maps");
    std::stringstream mapped;
    mapped << maps.rdbuf();
    // (Qt's own PNG support, with libpng, is part of every Qt program.)
    for (const char* library :
         {"imageformats/", "libwmf", "libjpeg", "libtiff", "libwebp", "libOpenEXR"})
        EXPECT_EQ(mapped.str().find(library), std::string::npos) << library << " is mapped";
}

}  // namespace
