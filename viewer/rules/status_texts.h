#pragma once

#include <QString>
#include <cstdint>

namespace viewer {

// The shown entry's place in the file list, "12 / 340"; "– / 340" when
// nothing is selected. `index` counts from 0, -1 for none.
QString ListPositionText(int index, int count);

// How far the scoring of a folder's seams has come, "Scoring 340 / 1200".
QString ScoringProgressText(int scored, int count);

// A file's size in the units a file manager shows: "512 bytes", "64.0 MiB".
QString FileSizeText(int64_t bytes);

}  // namespace viewer
