#pragma once

#include <QString>
#include <optional>
#include <string>

#include "platform/picture/seams/seam_score.h"

namespace viewer {

// "Seams: H 1.0 · V 3.4"; empty without scores.
QString SeamsText(const std::optional<platform::picture::SeamScores>& scores);

// One line of the seams of a folder, "1.0<TAB>3.4<TAB>512x256<TAB>PATH\n"
// whatever the locale, the path as its bytes; "-" for each score of a
// picture too small to score.
std::string SeamReportLine(const std::optional<platform::picture::SeamScores>& scores, int width,
                           int height, const std::string& path);

}  // namespace viewer
