#pragma once

#include <QColor>
#include <QImage>
#include <optional>

#include "platform/picture/seams/seam_score.h"

namespace viewer {

// The scores of the last picture asked about, measured once per picture,
// with alpha over `background`.
class SeamScoreCache {
  public:
    const std::optional<platform::picture::SeamScores>& of(const QImage& picture,
                                                           QColor background);

  private:
    qint64 pictureKey_ = 0;
    std::optional<platform::picture::SeamScores> scores_;
};

}  // namespace viewer
