#pragma once

#include <cstddef>
#include <cstdint>

// The conversation between the viewer and its decoder helpers, over
// SOCK_SEQPACKET Unix sockets (descriptor 3 of each process); each message is
// one packet, and a descriptor rides along with SCM_RIGHTS where noted.
//
// The program the viewer starts is the fork server: it loads the codecs once
// and then, for each Start, forks one helper, a child of the viewer (not of
// itself), which takes the socket that came with the Start as its own.
//
//  viewer → server  Start, with the new helper's end of its socket, in
//                   `threads` how many threads it decodes with (0 for one
//                   per usable core; 1 where the viewer has a helper
//                   decoding on every core), and in `prepare` what the
//                   helper loads before its sandbox besides what the server
//                   loaded for all (the fonts metafiles are drawn with),
//  helper → viewer  Ready, its process ID in `bytes`, once it is sandboxed,
//                   before it reads anything.
//  viewer → helper  Request, with the picture file's descriptor (read-only)
//                   and, right after the header, `bytes` long, the suffix of
//                   the file's name (lower case, without the dot; empty for
//                   none), which tells the formats without a magic number:
//                   the helper learns no more of the name; and in `answer`
//                   what it answers with: the picture, or only its seam
//                   scores (the seams of a whole folder: no pixels leave),
//  helper → viewer  FontsWanted, in place of Declared, when the file is a
//                   metafile and the helper was not started with the fonts:
//                   the viewer asks a helper started with them instead,
//  helper → viewer  Declared, with the picture's size as the file's header
//                   gives it, 0 × 0 when it gives none, and in `bytes` the
//                   pixels of every image it will keep (mip levels, layers;
//                   at least the size's own) and in `stride` the bytes
//                   of each (4, 8 for 16 bits, or 16 for floats): the viewer fits the
//                   helper's memory and CPU limits and its deadline to it
//                   (a helper that never declares keeps the allowance of the
//                   largest picture),
//  viewer → helper  Allowed, once those limits are in force: the helper
//                   decodes only then,
//  helper → viewer  then one final Picture (Seams, when only the scores were
//                   asked for) or Failure.
//
// A server that cannot fork closes the helper's socket unanswered. Picture
// carries a sealed memfd (shrink, grow, write and seal sealed) of exactly
// `bytes` bytes holding every image of the picture (each mip level of each
// layer), and after its header, in the same packet, a TextureHeader and one
// Surface per image saying where each lies: rows from the top, the images
// back to back in their order, each starting at a multiple of
// kSurfaceAlignment, then the format the file stores its pixels in, a few
// words of printable ASCII ("BC7 sRGB"), `formatBytes` long.
// `width` and `height` are the first image's.
// Seams carries in `width` and `height` the picture's size, and right after
// the header a SeamAnswer.
// Failure carries the reason, worded for the user, right after the header in
// the same packet. A helper answers one request and exits; the viewer checks
// every field before it maps anything. All run on the same machine, so the
// native byte order is the shared one.
namespace platform::picture::protocol {

inline constexpr std::uint32_t kMagic = 0x31434544;  // "DEC1" read as little-endian bytes
// Each process's end of its socket.
inline constexpr int kSocketFd = 3;
// The longest reason a Failure may carry.
inline constexpr std::uint32_t kMaxReasonBytes = 4096;
// The longest name suffix a Request may carry.
inline constexpr std::uint32_t kMaxSuffixBytes = 15;

enum class Kind : std::uint32_t {
    Request = 1,
    Declared = 2,
    Picture = 3,
    Failure = 4,
    Start = 5,
    Ready = 6,
    Allowed = 7,
    Seams = 8,
    FontsWanted = 9
};

// What a helper loads before it enters its sandbox, besides what every
// helper inherits from the server.
enum class Preparation : std::uint32_t { None = 0, MetafileFonts = 1 };

// What a Request asks the helper to answer with.
enum class Answer : std::uint32_t { Picture = 0, Seams = 1 };

// QImage formats a Picture may carry: opaque or straight-alpha 32-bit pixels,
// for pictures of linear light opaque or straight-alpha floats of 32 bits a
// channel (RGBX32FPx4, RGBA32FPx4), and for 16-bit files opaque or
// straight-alpha 16 bits a channel (RGBX64, RGBA64).
enum class PixelFormat : std::uint32_t {
    Rgb32 = 1,
    Argb32 = 3,
    Rgbx32F = 4,
    Rgba32F = 5,
    Rgbx64 = 6,
    Rgba64 = 7
};

struct Message {
    std::uint32_t magic;
    Kind kind;
    std::uint32_t width;    // Declared, Picture
    std::uint32_t height;   // Declared, Picture
    PixelFormat format;     // Picture: the first image's
    std::uint32_t stride;   // Picture: the first image's bytes per row; Declared: bytes a pixel
    std::uint64_t bytes;    // Picture: size of the memfd; Declared: pixels over every image;
                            // Failure: length of the reason;
                            // Request: length of the suffix; Ready: the helper's
                            // process ID
    std::uint32_t threads;  // Start: threads to decode with, 0 for one per usable core
    Answer answer;          // Request: what to answer with
    Preparation prepare;    // Start: what the helper loads before its sandbox
};

// The seam scores of the picture's top level, opaque (as premultiplied
// colour); none (`scored` 0) for a picture too small to score.
struct SeamAnswer {
    double horizontal;
    double vertical;
    std::uint32_t scored;
    std::uint32_t reserved;  // 0
};

// How the images of a Picture are arranged: layers (cube faces or array
// layers) of `levels` mip levels each, layer by layer, each from the top
// level down.
enum class LayerKind : std::uint32_t { None = 0, CubeFace = 1, ArrayLayer = 2 };
inline constexpr std::uint32_t kLevelsCut = 1;  // flag: levels past the pixel limit left out

struct TextureHeader {
    std::uint32_t levels;
    std::uint32_t layers;
    LayerKind layerKind;
    std::uint32_t flags;
    std::uint32_t formatBytes;  // length of the format's words after the surfaces
};

struct Surface {
    std::uint32_t width;
    std::uint32_t height;
    PixelFormat format;
    std::uint32_t stride;  // bytes per row: four a pixel, eight for 16 bits, sixteen for the floats
    std::uint64_t offset;  // where its first row starts in the memfd
};

inline constexpr std::uint64_t kSurfaceAlignment = 64;
// The longest format description a Picture may carry.
inline constexpr std::uint32_t kMaxFormatBytes = 48;
// The most images a Picture may carry (the pictures' own limit).
inline constexpr std::uint32_t kMaxSurfaces = 1024;
// The longest packet either side sends.
inline constexpr std::size_t kMaxPacketBytes =
    sizeof(Message) + sizeof(TextureHeader) + kMaxSurfaces * sizeof(Surface) + kMaxFormatBytes;
static_assert(kMaxPacketBytes >= sizeof(Message) + kMaxReasonBytes);

}  // namespace platform::picture::protocol
