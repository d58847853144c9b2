#include "viewer/rules/texture_facts.h"

namespace viewer {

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
    if (face < 0 || face >= static_cast<int>(std::size(kFaces))) return {};
    return QStringLiteral("Face ") + QString::fromUtf16(kFaces[face]);
}

QString LayerText(int layer, int layers) {
    if (layers <= 1) return {};
    return QStringLiteral("Layer %1 / %2").arg(layer + 1).arg(layers);
}

QString LevelsCutText() { return QStringLiteral("Top level only: mips pass the pixel limit"); }

QString TexelText(const TexelValues& texel) {
    static const char kNames[] = {'R', 'G', 'B', 'A'};
    QString text = QStringLiteral("x %1 y %2 \u00b7").arg(texel.x).arg(texel.y);
    const std::size_t channels = texel.hasAlpha ? 4 : 3;
    for (std::size_t i = 0; i < channels; ++i) {
        const QString value = texel.isFloat ? QString::number(texel.rgba[i], 'f', 3)
                                            : QString::number(static_cast<int>(texel.rgba[i]));
        text += QStringLiteral(" %1 %2").arg(QLatin1Char(kNames[i])).arg(value);
    }
    return text;
}

}  // namespace viewer
