#pragma once

#include <QString>
#include <functional>

namespace platform {

// Every entry from Qt into the program's handlers (a signal from user input,
// an event override) runs through here: exceptions never cross Qt frames. A
// failure nobody trapped is reported in a message box naming what failed and
// why, and the program keeps running.
void Guarded(const QString& what, const std::function<void()>& handler);

}  // namespace platform
