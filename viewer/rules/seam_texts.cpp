#include "viewer/rules/seam_texts.h"

#include <QLocale>
#include <charconv>

namespace viewer {
namespace {

std::string OneDecimal(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, end.ptr);
}

}  // namespace

std::string SeamReportLine(const std::optional<platform::picture::SeamScores>& scores, int width,
                           int height, const std::string& path) {
    const std::string horizontal = scores ? OneDecimal(scores->horizontal) : "-";
    const std::string vertical = scores ? OneDecimal(scores->vertical) : "-";
    return horizontal + '\t' + vertical + '\t' + std::to_string(width) + 'x' +
           std::to_string(height) + '\t' + path + '\n';
}

QString SeamsText(const std::optional<platform::picture::SeamScores>& scores) {
    if (!scores) return {};
    const QLocale locale;
    return QStringLiteral("Seams: H %1 \u00b7 V %2")
        .arg(locale.toString(scores->horizontal, 'f', 1),
             locale.toString(scores->vertical, 'f', 1));
}

}  // namespace viewer
