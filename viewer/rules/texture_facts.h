#pragma once

#include <QString>
#include <array>

namespace viewer {

// The shown mip level of `levels`, counted from 1, and its size:
// "Level 2 / 10 · 256 × 256"; empty for a texture of one level.
QString LevelText(int level, int levels, int width, int height);

// The shown cube face, in the order the faces are stored: "Face +X", "Face −X",
// "Face +Y", "Face −Y", "Face +Z", "Face −Z".
QString FaceText(int face);

// The shown array layer of `layers`, counted from 1: "Layer 2 / 3"; empty for
// a texture of one layer.
QString LayerText(int layer, int layers);

// Said when the file's extra levels were left out to stay within the pixel
// limit.
QString LevelsCutText();

// The exposure linear light is shown at, in whole stops: "+1 EV", "0 EV",
// "−2 EV".
QString ExposureText(int stops);

// One texel of the shown image, in the file's own values: 8-bit and 16-bit
// values as integers, float values (HDR) as they are.
struct TexelValues {
    int x = 0;
    int y = 0;
    std::array<double, 4> rgba{};  // red, green, blue, alpha
    bool hasAlpha = false;
    bool isFloat = false;
};

// "x 12 y 40 · R 255 G 128 B 0 A 255"; floats with three decimals (in
// scientific notation from a million on, which would otherwise run to dozens
// of digits), and no alpha for an image that has none.
QString TexelText(const TexelValues& texel);

}  // namespace viewer
