/*
 * Measures a picture's seams when its cache key differs from the last one, and otherwise returns
 * the stored scores.
 */
#include "viewer/seam_score_cache.h"

#include "platform/picture/seams/seam_measure.h"

namespace viewer {

const std::optional<platform::picture::SeamScores>& SeamScoreCache::of(const QImage& picture,
                                                                       QColor background) {
    if (picture.cacheKey() != pictureKey_) {
        scores_ =
            picture.isNull() ? std::nullopt : platform::picture::MeasureSeams(picture, background);
        // Set last, so a measurement that throws is tried again.
        pictureKey_ = picture.cacheKey();
    }
    return scores_;
}

}  // namespace viewer
