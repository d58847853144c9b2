#pragma once

#include <QImage>
#include <functional>
#include <optional>

#include "viewer/rules/seam_score.h"

namespace viewer {

// The changes of colour at every boundary between neighbouring columns of an
// opaque texture (`across`, in strips of rows) and between neighbouring rows
// (`down`, in strips of columns), up to 16 strips each way; none for a
// texture narrower or lower than 3 px, whose edge would be most of it.
struct TextureTransitions {
    AxisTransitions across;
    AxisTransitions down;
};
std::optional<TextureTransitions> MeasureTransitions(const QImage& texture);

// The seam scores of an opaque texture, from its transitions.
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
