#pragma once

#include <QImage>
#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/byte_path.h"

namespace platform::picture {

class DecodeJob;

// Many picture files decoded in sandboxed helpers, one more each time the
// owner asks, driven by the event loop: the owner keeps as many going as it
// can take pictures in (the seams of a whole folder).
class BatchDecoder : public QObject {
    Q_OBJECT
  public:
    explicit BatchDecoder(std::vector<BytePath> paths);
    // Stops every helper still at work.
    ~BatchDecoder() override;

    // Starts decoding the next file not yet started; false when all are.
    bool decodeNext();

    // Each file's picture, or the reason it can't be read, from the event
    // loop (never from within decodeNext), in no particular order. Neither
    // may throw.
    std::function<void(std::size_t index, const QImage& picture)> onPicture;
    std::function<void(std::size_t index, const std::string& reason)> onFailure;

  private:
    void fail(std::size_t index, const std::string& reason);
    void finish(std::size_t index);

    std::vector<BytePath> paths_;
    std::size_t next_ = 0;
    std::unordered_map<std::size_t, std::unique_ptr<DecodeJob>> running_;
};

}  // namespace platform::picture
