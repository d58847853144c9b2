#pragma once

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the picture loader's fuzz targets. Linking it also sets up, once
// per process, a Qt application for the image plugins and the metafile helper
// of this build, with a deadline well inside the fuzzer's own timeout.
namespace picturefuzz {

// A broken invariant: say which and stop, so libFuzzer keeps the input.
#define PICTURE_FUZZ_CHECK(condition)                                                              \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The fuzzer's bytes, without a copy.
QByteArray Wrap(const std::uint8_t* data, std::size_t size);

// Decodes through the loader's whole path from bytes: either a picture the
// program can show or a Failure with a reason; anything else (another
// exception, a crash, a hang) is a finding.
void DecodeCheckingOutcome(const QByteArray& bytes);

// A decoded picture as the loader promises it.
bool IsShowable(const QImage& image);

}  // namespace picturefuzz
