#pragma once

#include <QImage>
#include <functional>
#include <optional>

#include "viewer/rules/seam_score.h"

namespace viewer {

// The seam scores of an opaque 32-bit texture; none for one narrower or lower
// than 3 px, whose edge pairs would be most of its pairs.
std::optional<SeamScores> MeasureSeams(const QImage& texture);

// The scores of the last picture asked about, measured once per picture
// (`texture` makes the picture's opaque texture when it is not yet known).
class SeamScoreCache {
  public:
    const std::optional<SeamScores>& of(const QImage& picture,
                                        const std::function<QImage()>& texture);

  private:
    qint64 pictureKey_ = 0;
    std::optional<SeamScores> scores_;
};

}  // namespace viewer
