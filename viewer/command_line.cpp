#include "viewer/command_line.h"

#include "platform/fs/folder_listing.h"
#include "version.h"

namespace viewer {
namespace {

CommandLine Misuse(std::string problem) {
    return {CommandLine::Action::Misuse, {}, std::move(problem)};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const platform::BytePath& workingFolder) {
    std::vector<std::string> paths;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            return {CommandLine::Action::Help, {}, {}};
        } else if (options && argument == "--version") {
            return {CommandLine::Action::Version, {}, {}};
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            return Misuse("unknown option '" + argument + "'");
        } else if (argument.empty()) {
            return Misuse("an empty path names no folder or file");
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() > 1) return Misuse("one folder or file at most");
    CommandLine line;
    if (!paths.empty())
        line.path = platform::NormalizePath(
            paths.front().front() == '/' ? paths.front() : workingFolder + "/" + paths.front());
    return line;
}

std::string HelpText() {
    return "Usage: mosaivo [FOLDER | FILE]\n"
           "View textures tiled over the window; Del sends the shown one to the trash.\n"
           "\n"
           "  FOLDER      start in this folder\n"
           "  FILE        start in the file's folder with the file shown\n"
           "  --help      show this help and exit\n"
           "  --version   show the version and exit\n"
           "\n"
           "Without FOLDER or FILE, Mosaivo starts in its own folder; installed, in\n"
           "your Pictures folder, else your home folder.\n";
}

std::string VersionText() {
    return std::string(version::kOriginalFileName) + " " + std::to_string(version::kMajor) + "." +
           std::to_string(version::kMinor) + "." + std::to_string(version::kRevision) + "." +
           std::to_string(version::kBuild) + "\n" + version::kLegalCopyright + "\n" +
           version::kProductName + " is freeware.\n";
}

}  // namespace viewer
