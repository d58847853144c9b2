#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

namespace viewer {

// The main window's titles.
QString BaseTitle();
// Names the shown file (a byte path, decoded for display) and its size.
QString FileTitle(std::string_view path, int16_t width, int16_t height);
QString FailureTitle();

}  // namespace viewer
