#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <functional>
#include <optional>

namespace platform::picture {

// Fills exactly `size` bytes at `into` from the metafile renderer's output;
// false when the output ends first.
using AnswerReader = std::function<bool(void* into, std::size_t size)>;

// Told the picture's size as soon as the renderer has sent it, before its pixels.
using SizeAnnounced = std::function<void(QSize)>;

// The renderer's answer (platform/picture/wmf_protocol.h), read to the end of
// its output, as Format_ARGB32. Empty when the output ends before a whole
// answer; the renderer's exit status then tells why. Throws DecodeError for an
// answer that breaks the protocol.
std::optional<QImage> ReadWmfAnswer(const AnswerReader& read, const SizeAnnounced& announced = {});

}  // namespace platform::picture
