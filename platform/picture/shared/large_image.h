#pragma once

#include <QImage>

#include "platform/core/large_memory.h"
#include "platform/core/unique_fd.h"

namespace platform::picture {

// An image of `format` (32 bits per pixel) whose pixels live in a LargeBuffer
// that goes with the image's last copy. Uninitialised pixels; a null image
// when the size is invalid or memory runs out, as QImage's own constructor.
QImage NewLargeImage(int width, int height, QImage::Format format);

// From now on NewLargeImage puts large pixels in memory files of their own
// rather than private memory, for a process that hands its pictures to
// another as they are (the decoder helper). Every page of such an image is
// had when it is made, on the worker pool's threads, so decoders write into
// it without a fault. Their mappings count against RLIMIT_AS and, through a
// stand-in, RLIMIT_DATA, as private memory does.
void PlaceLargeImagesInMemoryFiles();

// The memory file holding exactly `image`'s pixels, taken out of it: valid
// when NewLargeImage put them in one and `image` is their only copy, which is
// then null, its writable mapping gone (so the file can be sealed against
// writing). Invalid, `image` untouched, otherwise.
UniqueFd TakeMemoryFile(QImage& image);

// Sets every pixel of a 32-bit image to `colour`, a large one in runs of rows
// on the worker pool: each thread takes the page faults of its own rows, so
// the kernel clears a fresh image's pages on all the cores at once.
void FillOnAllCores(QImage& image, QRgb colour);

}  // namespace platform::picture
