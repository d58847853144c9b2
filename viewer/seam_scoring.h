#pragma once

#include <QObject>
#include <QSize>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/picture/seams/seam_score.h"

namespace platform::picture {
class SeamBatch;
}

namespace viewer {

// The seams of many files, scored in the background: each file is decoded
// and scored by a sandboxed helper, as many files at once as there are cores.
// Results come on the thread that made this object, from its event loop, in
// no particular order. Destroying it stops what is under way.
class SeamScoring : public QObject {
    Q_OBJECT
  public:
    struct Result {
        std::size_t index = 0;  // into the paths given
        QSize size;             // of the picture; empty when it failed
        std::optional<platform::picture::SeamScores> scores;  // none when it failed or is too small
        std::string failure;  // why the file could not be read; empty when it was
    };

    explicit SeamScoring(std::vector<platform::BytePath> paths);
    ~SeamScoring() override;

    // Each file's result, then onFinished once all are in. Neither may throw.
    std::function<void(const Result&)> onScored;
    std::function<void()> onFinished;

    // Starts the work; results follow from the event loop.
    void start();
    std::size_t count() const { return count_; }
    std::size_t scored() const { return scored_; }

  private:
    void report(const Result& result);

    std::size_t count_;
    std::size_t scored_ = 0;
    std::unique_ptr<platform::picture::SeamBatch> batch_;
};

}  // namespace viewer
