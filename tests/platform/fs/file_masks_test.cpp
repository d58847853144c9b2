// The file list's "*.ext" masks are matched by comparing the name's end; the
// general wildcard matcher ("**.ext" means the same and takes that path) is
// the reference, on names that probe case, length and non-ASCII bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/fs/folder_listing.h"

namespace {

TEST(FormsFileMasks, SuffixMasksMatchAsTheGeneralMatcherDoes) {
    const std::string names[] = {
        "tex.jpg",   "TEX.JPG",    ".jpg",         "jpg",          "a.jpgx",       "a.jp",
        "a.jpg.bmp", "a.bmp.jpg",  "\xc3\xa9.jpg", "\xff\xfe.JpG", "\xe2\x82.jpg", "x\xc3.jpg",
        "",          "photo.jpeg", "a..jpg",       "ä.Jpg"};
    for (const char* suffix : {".jpg", ".JPG", "g", ".jpg.bmp"}) {
        const platform::FileMasks fast(std::string("*") + suffix);
        const platform::FileMasks general(std::string("**") + suffix);
        for (const std::string& name : names)
            EXPECT_EQ(fast.matches(name), general.matches(name)) << suffix << " on " << name;
    }
}

}  // namespace
