#include "viewer/seam_score_cache.h"

#include "platform/picture/seams/seam_measure.h"

namespace viewer {

const std::optional<platform::picture::SeamScores>& SeamScoreCache::of(
    const QImage& picture, const std::function<QImage()>& texture) {
    if (picture.cacheKey() != pictureKey_) {
        scores_ = picture.isNull() ? std::nullopt : platform::picture::MeasureSeams(texture());
        pictureKey_ = picture.cacheKey();
    }
    return scores_;
}

}  // namespace viewer
