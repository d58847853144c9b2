#include "viewer/rules/seam_score.h"

#include <QLocale>

namespace viewer {
namespace {

double Mean(const DifferenceSum& sum) {
    return sum.pairs == 0 ? 0 : static_cast<double>(sum.total) / static_cast<double>(sum.pairs);
}

}  // namespace

double SeamScore(const SeamSums& sums) {
    const double inside = Mean(sums.interior);
    return inside == 0 ? 1 : Mean(sums.wrapEdge) / inside;
}

QString SeamsText(const std::optional<SeamScores>& scores) {
    if (!scores) return {};
    const QLocale locale;
    return QStringLiteral("Seams: H %1 \u00b7 V %2")
        .arg(locale.toString(scores->horizontal, 'f', 1),
             locale.toString(scores->vertical, 'f', 1));
}

}  // namespace viewer
