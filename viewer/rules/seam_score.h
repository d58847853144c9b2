#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace viewer {

// Colour differences (the absolute differences of red, green and blue, added)
// summed over pairs of neighbouring pixels.
struct DifferenceSum {
    uint64_t total = 0;
    uint64_t pairs = 0;
};

// One direction of a texture: the pairs across its wrap edge (last column
// against first, or last row against first) and the neighbouring pairs inside.
struct SeamSums {
    DifferenceSum wrapEdge;
    DifferenceSum interior;
};

// The mean difference across the wrap edge over the mean inside: about 1
// where copies meet without a visible seam, 2 and more where a seam shows.
// A direction without any difference inside is uniform along it, so its
// edge has none either: it scores 1, as any seamless texture.
double SeamScore(const SeamSums& sums);

struct SeamScores {
    double horizontal = 1;  // across the edge where copies meet side by side
    double vertical = 1;    // across the edge where copies meet one above the other
};

// "Seams: H 1.0 · V 3.4"; empty without scores.
QString SeamsText(const std::optional<SeamScores>& scores);

}  // namespace viewer
