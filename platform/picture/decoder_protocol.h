#pragma once

#include <cstdint>

// The conversation between the viewer and its decoder helper, over one
// SOCK_SEQPACKET Unix socket (the helper's descriptor 3); each message is one
// packet, and a descriptor rides along with SCM_RIGHTS where noted.
//
//  viewer → helper  Request, with the picture file's descriptor (read-only).
//  helper → viewer  Declared once the file's header gives the picture's size
//                   (optional: the viewer's deadline grows with it),
//                   then one final Picture or Failure.
//
// Picture carries a sealed memfd (shrink, grow, write and seal sealed) of
// exactly height × stride bytes, rows from the top, in the QImage format
// given. Failure carries the reason, worded for the user, right after the
// header in the same packet. The helper answers one request and exits; the viewer checks
// every field before it maps anything. Both sides run on the same machine, so
// the native byte order is the shared one.
namespace platform::decoder_protocol {

inline constexpr std::uint32_t kMagic = 0x31434544;  // "DEC1" read as little-endian bytes
// The helper's end of the socket, set up by the viewer before exec.
inline constexpr int kSocketFd = 3;
// The longest reason a Failure may carry.
inline constexpr std::uint32_t kMaxReasonBytes = 4096;

enum class Kind : std::uint32_t { Request = 1, Declared = 2, Picture = 3, Failure = 4 };

// QImage formats a Picture may carry: opaque or premultiplied 32-bit pixels.
enum class PixelFormat : std::uint32_t { Rgb32 = 1, Argb32Premultiplied = 2 };

struct Message {
    std::uint32_t magic;
    Kind kind;
    std::uint32_t width;   // Declared, Picture
    std::uint32_t height;  // Declared, Picture
    PixelFormat format;    // Picture
    std::uint32_t stride;  // Picture: bytes per row
    std::uint64_t bytes;   // Picture: size of the memfd; Failure: length of the reason
};

}  // namespace platform::decoder_protocol
