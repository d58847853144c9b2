#pragma once

#include <cstdint>
#include <optional>

namespace viewer {

// Where one control of the left column goes. A missing height leaves the
// control's own height alone.
struct Placement {
    float left = 0;
    float top = 0;
    float width = 0;
    std::optional<float> height;
};

// The left column is laid out step by step, because the later steps read
// positions back from the controls after the earlier placements were applied
// (a list may not take exactly the height it was given).
namespace column_layout {

inline constexpr float kMargin = 6;
inline constexpr int16_t kMinimumListHeight = 100;

// Column width W from the drive selector's current width.
int16_t ColumnWidth(float driveListWidth);
Placement DriveList(int16_t columnWidth);
// The combo sits flush with the bottom edge of the client area.
Placement PatternCombo(int16_t columnWidth, float clientHeight, float comboHeight);
// List height L from the placed drive selector and combo; never below 100.
int16_t ListHeight(float comboTop, float driveListTop, float driveListHeight);
Placement DirList(int16_t columnWidth, float driveListTop, float driveListHeight,
                  int16_t listHeight);
Placement FileList(int16_t columnWidth, float dirListTop, float dirListHeight, int16_t listHeight);

}  // namespace column_layout
}  // namespace viewer
