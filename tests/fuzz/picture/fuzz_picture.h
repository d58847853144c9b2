#pragma once

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/decoded_texture.h"
#include "platform/picture/shared/wide_pixels.h"
#include "tests/fuzz/fuzz_check.h"

// Shared by the picture loader's fuzz targets. Linking it also sets up, once
// per process, a Qt application for the image plugins.
namespace picturefuzz {

// The fuzzer's bytes, without a copy.
QByteArray Wrap(const std::uint8_t* data, std::size_t size);

// Decodes through the decoder helper's whole cascade, in this process: either
// a picture the program can show or a Failure with a reason; anything else
// (another exception, a crash, a hang) is a finding.
void DecodeCheckingOutcome(const QByteArray& bytes);

// A decoded picture as the loader promises it; linear light as it shows.
bool IsShowable(const QImage& image);
// Every image of a texture showable, as many as its levels and layers say.
bool IsShowable(const platform::picture::DecodedTexture& texture);

// Runs one of our decoders on the bytes: a showable picture or a DecodeError.
template <typename Decoder>
void DecodeChecked(Decoder decode, std::string_view bytes) {
    try {
        FUZZ_CHECK(IsShowable(decode(bytes)));
    } catch (const platform::picture::DecodeError&) {
    }
}

// Whether a format's words are what the status bar takes: a few printable
// ASCII characters.
bool IsFormatText(const std::string& format);

// Runs one of our texture decoders on the bytes: a showable texture of no
// more pixels than its header declared, each of the bytes it declared, and
// its format named, or a DecodeError.
template <typename Declare, typename Decoder>
void DecodeTextureChecked(Declare declare, Decoder decode, std::string_view bytes) {
    try {
        const platform::picture::DecodedTexture texture = decode(bytes);
        FUZZ_CHECK(IsShowable(texture));
        FUZZ_CHECK(IsFormatText(texture.format));
        const platform::picture::DeclaredPicture declared = declare(bytes);
        std::uint64_t pixels = 0;
        for (const QImage& image : texture.images) {
            pixels += std::uint64_t(image.width()) * std::uint64_t(image.height());
            FUZZ_CHECK(platform::picture::TravellingPixelBytes(image.format()) ==
                       declared.pixelBytes);
        }
        FUZZ_CHECK(pixels <= declared.pixels);
    } catch (const platform::picture::DecodeError&) {
    }
}

}  // namespace picturefuzz
