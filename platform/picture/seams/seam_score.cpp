#include "platform/picture/seams/seam_score.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::picture {
namespace {

// A change of about two levels per colour channel between neighbouring
// pixels: less is not seen as a line.
constexpr double kInvisibleChange = 6;
// The texture's strong changes: the boundary below which this share of the
// inner boundaries lie. Not the strongest one, which a single line of the
// pattern may own, nor the mean, which the flat parts between lines pull down.
constexpr double kStrongShare = 0.9;
// An inner line up to this many times stronger than the wrap edge, strip by
// strip, is still the same kind of line (a grid line's far side, antialiased
// or compressed a little differently).
constexpr double kSameLine = 2;

double Floor(const Transitions& changes, int strip) {
    return kInvisibleChange * changes.stripPixels(strip);
}

// Strip ratios are combined as the root of their mean square, weighted by
// the strips' pixels, so that a seam in a few strips (one course of bricks,
// say) still counts, while single strips that chance makes a little stronger
// do not decide.
double StripPixels(const Transitions& changes) {
    double pixels = 0;
    for (int strip = 0; strip < changes.strips(); ++strip) pixels += changes.stripPixels(strip);
    return pixels;
}

// The wrap edge against the strong changes inside, strip by strip.
double AgainstStrongChanges(const Transitions& changes, double pixels) {
    const int wrap = changes.boundaries() - 1;
    std::vector<double> inner(static_cast<size_t>(wrap));
    const auto strong = inner.begin() + std::lround(kStrongShare * (wrap - 1));
    double squares = 0;
    for (int strip = 0; strip < changes.strips(); ++strip) {
        for (int boundary = 0; boundary < wrap; ++boundary)
            inner[static_cast<size_t>(boundary)] = changes.at(strip, boundary);
        std::nth_element(inner.begin(), strong, inner.end());
        const double floor = Floor(changes, strip);
        const double ratio = (changes.at(strip, wrap) + floor) / (*strong + floor);
        squares += changes.stripPixels(strip) * ratio * ratio;
    }
    return std::sqrt(squares / pixels);
}

// The wrap edge against the inner boundary most like it, strip by strip: a
// weaker boundary falls short by the ratio, a much stronger one is a line of
// another kind.
double AgainstLikestLine(const Transitions& changes, double pixels) {
    const int wrap = changes.boundaries() - 1;
    std::vector<double> squares(static_cast<size_t>(wrap), 0.0);
    for (int strip = 0; strip < changes.strips(); ++strip) {
        const double floor = Floor(changes, strip);
        const double edge = changes.at(strip, wrap) + floor;
        const double sameLine = 1 / (kSameLine * edge);
        const double weight = changes.stripPixels(strip);
        for (int boundary = 0; boundary < wrap; ++boundary) {
            const double line = changes.at(strip, boundary) + floor;
            const double cost = std::max(edge / line, line * sameLine);
            squares[static_cast<size_t>(boundary)] += weight * cost * cost;
        }
    }
    return std::sqrt(*std::min_element(squares.begin(), squares.end()) / pixels);
}

double StandingOut(const Transitions& changes) {
    const double pixels = StripPixels(changes);
    return std::min(AgainstStrongChanges(changes, pixels), AgainstLikestLine(changes, pixels));
}

}  // namespace

Transitions::Transitions(std::vector<int> stripPixels, int boundaries)
    : stripPixels_(std::move(stripPixels)),
      boundaries_(boundaries),
      changes_(stripPixels_.size() * static_cast<size_t>(boundaries), 0.0) {}

double SeamScore(const AxisTransitions& transitions) {
    return std::max(StandingOut(transitions.detail), StandingOut(transitions.average));
}

}  // namespace platform::picture
