#pragma once

#include <QImage>
#include <cstddef>
#include <string>
#include <vector>

// The physical limits the program's paths are measured against: the least
// work that any program doing the same job must do.
namespace bench {

// One single-thread memset over all of `image`'s bytes.
void MemsetImage(QImage& image, int value);
// The same bytes set by all the worker pool's threads at once, each its own
// slice: the machine's write bandwidth.
void FillImageOnAllThreads(QImage& image, int value);
// One memcpy of all of `from`'s bytes into `to` (sized to match).
void CopyImageBytes(const QImage& from, std::vector<unsigned char>& to);
// Reads the whole file with read() into `buffer`, reused between calls.
void ReadWholeFile(const std::string& path, std::vector<char>& buffer);
// Names in `folder` by a plain readdir loop, nothing else; the count, so the
// loop can't be optimised away.
size_t CountFolderEntries(const std::string& folder);
// The names in `folder` by the same loop, as strings, put in byte order by
// std::sort: what listing a folder in some order costs at the least.
size_t ReadAndSortFolder(const std::string& folder);

// libjpeg-turbo decoding a file into 32-bit pixels (the layout the program
// shows) in one buffer kept between decodes, so no page faults are counted.
class JpegDecoder {
  public:
    void decode(const std::string& path);
    size_t decodedBytes() const { return pixels_.size(); }

  private:
    std::vector<char> file_;
    std::vector<unsigned char> pixels_;
};

}  // namespace bench
