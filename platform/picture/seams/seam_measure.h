#pragma once

#include <QImage>
#include <optional>

#include "platform/picture/seams/seam_score.h"

namespace platform::picture {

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

}  // namespace platform::picture
