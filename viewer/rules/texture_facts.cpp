/*
 * Turns facts about the shown texture into short display texts. Each function works from its
 * arguments alone, so calls may come in any order. Levels, layers and faces are passed counted
 * from 0, and a text that would say nothing useful comes back empty.
 */
#include "viewer/rules/texture_facts.h"

#include <cmath>

namespace viewer {
namespace {

QString FloatText(double value) {
    // The sign is left out of the test, so -2000000 is written as "-2.000e+06", while 999999.5
    // still gives "999999.500".
    if (std::abs(value) >= 1e6) return QString::number(value, 'e', 3);
    return QString::number(value, 'f', 3);
}

}  // namespace

QString LevelText(int level, int levels, int width, int height) {
    if (levels <= 1) return {};
    return QStringLiteral("Level %1 / %2 \u00b7 %3 \u00d7 %4")
        .arg(level + 1)
        .arg(levels)
        .arg(width)
        .arg(height);
}

QString FaceText(int face) {
    static const char16_t* const kFaces[] = {u"+X",      u"\u2212X", u"+Y",
                                             u"\u2212Y", u"+Z",      u"\u2212Z"};
    // An index outside 0 to 5 gives an empty text instead of reading past the table.
    if (face < 0 || face >= static_cast<int>(std::size(kFaces))) return {};
    return QStringLiteral("Face ") + QString::fromUtf16(kFaces[face]);
}

QString LayerText(int layer, int layers) {
    if (layers <= 1) return {};
    return QStringLiteral("Layer %1 / %2").arg(layer + 1).arg(layers);
}

QString LevelsCutText() { return QStringLiteral("Top level only: mips pass the pixel limit"); }

QString ExposureText(int stops) {
    const QString sign = stops > 0   ? QStringLiteral("+")
                         : stops < 0 ? QStringLiteral("\u2212")
                                     : QString();
    // The sign is written apart, so the number goes in without its own: -2 gives U+2212 and then
    // 2, and 0 gets no sign.
    return QStringLiteral("%1%2 EV").arg(sign).arg(std::abs(stops));
}

QString TexelText(const TexelValues& texel) {
    static const char kNames[] = {'R', 'G', 'B', 'A'};
    QString text = QStringLiteral("x %1 y %2 \u00b7").arg(texel.x).arg(texel.y);
    const std::size_t channels = texel.hasAlpha ? 4 : 3;
    for (std::size_t i = 0; i < channels; ++i) {
        const QString value = texel.isFloat ? FloatText(texel.rgba[i])
                                            : QString::number(static_cast<int>(texel.rgba[i]));
        text += QStringLiteral(" %1 %2").arg(QLatin1Char(kNames[i])).arg(value);
    }
    return text;
}

}  // namespace viewer
