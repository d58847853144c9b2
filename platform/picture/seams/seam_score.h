#pragma once

#include <cstddef>
#include <vector>

namespace platform::picture {

// How much the colour changes across each boundary between neighbouring
// columns of a texture, strip by strip (for rows, the same with the roles
// turned). The texture is cut across the boundaries into strips; boundary j
// lies between column j and column j + 1, and the last one, between the last
// column and the first, is the wrap edge where copies meet. Each change is
// the sum, over the strip's pixel pairs at that boundary, of the absolute
// differences of red, green and blue.
class Transitions {
  public:
    // `stripPixels` holds the pixel pairs of each strip at one boundary (the
    // rows the strip spans); the changes start at 0.
    Transitions(std::vector<int> stripPixels, int boundaries);

    int strips() const { return static_cast<int>(stripPixels_.size()); }
    int boundaries() const { return boundaries_; }
    int stripPixels(int strip) const { return stripPixels_[static_cast<size_t>(strip)]; }
    double& at(int strip, int boundary) { return changes_[index(strip, boundary)]; }
    double at(int strip, int boundary) const { return changes_[index(strip, boundary)]; }

  private:
    size_t index(int strip, int boundary) const {
        return static_cast<size_t>(strip) * static_cast<size_t>(boundaries_) +
               static_cast<size_t>(boundary);
    }

    std::vector<int> stripPixels_;
    int boundaries_;
    std::vector<double> changes_;
};

// One direction of a texture seen two ways: pixel by pixel, where fine detail
// shows; and in each strip's mean colour, where a change of light that grain
// hides pixel by pixel still shows, as it does to the eye.
struct AxisTransitions {
    Transitions detail;
    Transitions average;  // the change of the strip's mean colour, times its pixels
};

// How much the wrap edge stands out from the texture's own structure: about 1
// or less where copies meet without a visible seam, 2 and more where a seam
// shows (that many times stronger than the texture gives reason to expect).
// The edge is expected when, strip by strip, it is no stronger than the
// texture's strong changes inside, or when it repeats one of the texture's
// own lines (the far side of a grid line or a mortar joint that the edge cuts
// through). Changes too small to see count as none, so a texture without any
// change along a direction scores 1. Needs at least two boundaries, and strips
// of at least one pixel each.
double SeamScore(const AxisTransitions& transitions);

struct SeamScores {
    double horizontal = 1;  // across the edge where copies meet side by side
    double vertical = 1;    // across the edge where copies meet one above the other
};

}  // namespace platform::picture
