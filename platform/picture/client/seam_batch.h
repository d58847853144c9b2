#pragma once

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/picture/client/decoder_answer.h"

namespace platform::picture {

class DecodeJob;

// The seam scores of many picture files, each decoded and scored by a
// sandboxed helper of its own, which sends back the scores and the picture's
// size but no pixels; one more file started each time the owner asks, driven
// by the event loop: the owner keeps as many going as there are cores (the
// seams of a whole folder).
class SeamBatch : public QObject {
    Q_OBJECT
  public:
    explicit SeamBatch(std::vector<BytePath> paths);
    // Stops every helper still at work.
    ~SeamBatch() override;

    // Starts scoring the next file not yet started; false when all are.
    bool scoreNext();

    // Each file's scores, or the reason it can't be read, from the event
    // loop (never from within scoreNext), in no particular order. Neither
    // may throw.
    std::function<void(std::size_t index, const PictureSeams& seams)> onScored;
    std::function<void(std::size_t index, const std::string& reason)> onFailure;

  private:
    void fail(std::size_t index, const std::string& reason);
    void finish(std::size_t index);

    std::vector<BytePath> paths_;
    std::size_t next_ = 0;
    std::unordered_map<std::size_t, std::unique_ptr<DecodeJob>> running_;
};

}  // namespace platform::picture
