#pragma once

#include <QString>
#include <array>

namespace viewer {

// The file-type filters of the pattern combo, in the order shown: the eight
// classic ones, then every suffix of the formats the picture loader reads.
inline constexpr int kDefaultFilterIndex = 6;
const std::array<QString, 9>& FilterLabels();

// The wildcard pattern between the first "(" and the first ")" of a filter
// label, e.g. "*.gif;*.jpg" of "GIF (*.gif;*.jpg)". Fails (platform::Failure)
// when the label has no such pair in that order.
QString PatternFromLabel(const QString& label);

}  // namespace viewer
