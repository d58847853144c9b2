#pragma once

#include <QImage>
#include <cstddef>
#include <thread>

namespace platform {

// Memory for whole files and pictures: tens of megabytes, allocated afresh for
// every picture shown and touched once from end to end. Blocks of a few
// megabytes and more are mapped on their own and asked for 2 MiB pages, so
// the first touch of a 64 MB picture costs a few dozen page faults instead of
// sixteen thousand; smaller ones come from the heap.
class LargeBuffer {
  public:
    LargeBuffer() = default;
    // Uninitialised bytes; throws std::bad_alloc when memory runs out.
    explicit LargeBuffer(std::size_t size);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Forgets the bytes past `size` (no smaller than now is asked for).
    void shrink(std::size_t size);

  private:
    void release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // length of the mapping; 0 for heap memory
};

// An image of `format` (32 bits per pixel) whose pixels live in a LargeBuffer
// that goes with the image's last copy. Uninitialised pixels; a null image
// when the size is invalid or memory runs out, as QImage's own constructor.
QImage NewLargeImage(int width, int height, QImage::Format format);

// Has a helper thread take the page faults of the image's memory, first rows
// first, while the caller fills it from the top: the kernel's clearing of
// fresh pages then runs beside the decoding instead of inside it. Pixels are
// left as they are. The returned thread stops and is joined when destroyed,
// which must happen before the image's memory goes; it is empty for a small
// image or when no thread can be had.
std::jthread PrefaultInBackground(QImage& image);

// Sets every pixel of a 32-bit image to `colour`, a large one in runs of rows
// on the worker pool: each thread takes the page faults of its own rows, so
// the kernel clears a fresh image's pages on all the cores at once.
void FillOnAllCores(QImage& image, QRgb colour);

}  // namespace platform
