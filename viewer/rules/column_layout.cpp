#include "viewer/rules/column_layout.h"

#include "viewer/rules/int16.h"

namespace viewer::column_layout {

int16_t ColumnWidth(float driveListWidth) { return ToInt16(driveListWidth); }

Placement DriveList(int16_t columnWidth) {
    return {kMargin, kMargin, static_cast<float>(columnWidth), std::nullopt};
}

Placement PatternCombo(int16_t columnWidth, float clientHeight, float comboHeight) {
    return {kMargin, clientHeight - comboHeight, static_cast<float>(columnWidth), std::nullopt};
}

int16_t ListHeight(float comboTop, float driveListTop, float driveListHeight) {
    // The 18 are the three 6 px gaps: drive selector, directory list, file list, combo.
    const int16_t height = ToInt16((comboTop - driveListTop - driveListHeight - 18.0f) / 2.0f);
    return height < kMinimumListHeight ? kMinimumListHeight : height;
}

Placement DirList(int16_t columnWidth, float driveListTop, float driveListHeight,
                  int16_t listHeight) {
    return {kMargin, driveListTop + driveListHeight + kMargin, static_cast<float>(columnWidth),
            static_cast<float>(listHeight)};
}

Placement FileList(int16_t columnWidth, float dirListTop, float dirListHeight, int16_t listHeight) {
    return {kMargin, dirListTop + dirListHeight + kMargin, static_cast<float>(columnWidth),
            static_cast<float>(listHeight)};
}

}  // namespace viewer::column_layout
