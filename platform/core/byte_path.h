#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Paths are byte strings end to end: Linux file names need not be valid UTF-8,
// and a round trip through QString could name a different file. A QString is
// made only for display.
using BytePath = std::string;

QString DisplayText(std::string_view bytes);    // for titles and list text
BytePath FromDisplayText(const QString& text);  // for paths typed or given as text

inline constexpr char kPathSeparator = '/';

}  // namespace platform
