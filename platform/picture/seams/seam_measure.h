#pragma once

#include <QColor>
#include <QImage>
#include <optional>

#include "platform/picture/seams/seam_score.h"

namespace platform::picture {

// The changes of colour at every boundary between neighbouring columns of a
// texture (`across`, in strips of rows) and between neighbouring rows
// (`down`, in strips of columns), up to 16 strips each way; none for a
// texture narrower or lower than 3 px, whose edge would be most of it. A
// texture that is not RGB32 is read as OpaqueRows makes it opaque, over
// `background` where one is given, a few rows at a time.
struct TextureTransitions {
    AxisTransitions across;
    AxisTransitions down;
};
std::optional<TextureTransitions> MeasureTransitions(
    const QImage& texture, std::optional<QColor> background = std::nullopt);

// The seam scores of a texture, from its transitions.
std::optional<SeamScores> MeasureSeams(const QImage& texture,
                                       std::optional<QColor> background = std::nullopt);

}  // namespace platform::picture
