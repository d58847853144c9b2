#pragma once

#include <QString>
#include <functional>
#include <tuple>

#include "platform/core/byte_path.h"
#include "platform/core/test_seam.h"

namespace platform {

// Hands a web address to the desktop, which opens it in the user's browser.
// True when the desktop took it. The browser window's size and place are the
// desktop's business.
bool OpenUrl(const QString& address);

// Starts the program file at `program` as a process of its own that outlives
// this one: no shell, no arguments, the path taken whole. The program shows
// its window the way it normally does (a normal, focused window is the
// desktop's default; there is nothing further to ask for). Throws
// platform::Failure naming the program when it can't be started.
void StartProgram(const BytePath& program);

// The name of the first regular file that `path` matches, empty when none
// does. The last part of the path may hold the wildcards * and ?, matched
// case-sensitively, first by byte order; without wildcards this is whether
// that file exists. Hidden files match only a pattern that starts with a dot.
BytePath FirstMatchingFile(const BytePath& path);

// What tests replace of these (through ScopedOverride): the desktop's
// effects, with recorders.
struct ShellOverrides {
    std::function<bool(const QString& address)> openUrl;
    std::function<void(const BytePath& program)> startProgram;

    static constexpr auto Members() {
        return std::tuple(&ShellOverrides::openUrl, &ShellOverrides::startProgram);
    }
};

}  // namespace platform
