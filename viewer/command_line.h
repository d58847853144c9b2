#pragma once

#include <string>
#include <vector>

#include "platform/core/byte_path.h"

namespace viewer {

// What the command line asks for: `mosaivo [--help | --version] [FOLDER | FILE]`
// or `mosaivo --seams PATH...`.
struct CommandLine {
    enum class Action { Run, Help, Version, Seams, Misuse };
    Action action = Action::Run;
    // The folder or file to start in, absolute, raw bytes; empty for none.
    platform::BytePath path;
    // For Seams: the files and folders to score, absolute, in the order given.
    std::vector<platform::BytePath> paths;
    // For Misuse: what is wrong, one line.
    std::string problem;
};

// `arguments` without the program name; a relative path is taken from
// `workingFolder`. "--" ends the options, so a file may be named "--help".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const platform::BytePath& workingFolder);

std::string HelpText();
std::string VersionText();

}  // namespace viewer
