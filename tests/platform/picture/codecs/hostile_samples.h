#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Hostile picture files, made byte by byte: each lies about its size or its
// structure in a way found in files from unknown sources.
namespace picturetest {

// A GIF whose logical screen is width × height, holding one 1 × 1 frame.
std::string GifScreenClaiming(unsigned width, unsigned height);
// A baseline JPEG whose frame header claims width × height.
std::string JpegClaiming(unsigned width, unsigned height);
// A little-endian TIFF whose tags claim width × height 8-bit grey pixels.
std::string TiffClaiming(std::uint32_t width, std::uint32_t height);
// An uncompressed TGA whose header claims width × height, with one pixel.
std::string TgaClaiming(unsigned width, unsigned height);
// A run-length 8-bit grey TGA 2.0 of width × height whose packets are these.
std::string TgaPacketsClaiming(unsigned width, unsigned height, const std::string& packets);
// A colour-mapped TGA 2.0 of two pixels, the second one's index past its map.
std::string TgaIndexPastItsMap();
// A progressive JPEG of `scans` scans: its last scan repeated, which decoders
// accept. With Exif metadata, which sends it to Qt's reader instead of ours.
std::string ManyScanJpeg(int scans, bool exif);
// A Windows 3 bitmap whose header claims width × height, with one row.
std::string BmpClaiming(std::int32_t width, std::int32_t height);
// An RLE8 bitmap of side × side pixels that its codes skip over in a few bytes.
std::string SkippingRleBmp(int side);

// An icon directory of `count` entries (its header may claim more) of the
// given side, each with its own offset and size, followed by `data`.
struct IconDirectoryEntry {
    int side;
    std::uint32_t bytes;
    std::uint32_t offset;
};
std::string IconClaiming(unsigned count, const std::vector<IconDirectoryEntry>& entries,
                         const std::string& data);

}  // namespace picturetest
