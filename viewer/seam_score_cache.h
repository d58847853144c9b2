#pragma once

#include <QImage>
#include <functional>
#include <optional>

#include "platform/picture/seams/seam_score.h"

namespace viewer {

// The scores of the last picture asked about, measured once per picture
// (`texture` makes the picture's opaque texture when it is not yet known).
class SeamScoreCache {
  public:
    const std::optional<platform::picture::SeamScores>& of(const QImage& picture,
                                                           const std::function<QImage()>& texture);

  private:
    qint64 pictureKey_ = 0;
    std::optional<platform::picture::SeamScores> scores_;
};

}  // namespace viewer
