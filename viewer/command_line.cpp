/*
 * Turns the program's arguments into one CommandLine that says what to do, and supplies the help
 * and version texts. ParseCommandLine() reads the arguments from left to right, collecting paths
 * and noting --seams, and stops at the first one that asks for help or the version or is wrong.
 * Only after the loop does it judge the number of paths, since --seams may stand before or after
 * them.
 */
#include "viewer/command_line.h"

#include "platform/fs/folder_listing.h"
#include "version.h"

namespace viewer {
namespace {

CommandLine Misuse(std::string problem) {
    CommandLine line;
    line.action = CommandLine::Action::Misuse;
    line.problem = std::move(problem);
    return line;
}

// Starts from a fresh CommandLine, so paths read before a --help or --version are dropped.
CommandLine Only(CommandLine::Action action) {
    CommandLine line;
    line.action = action;
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const platform::BytePath& workingFolder) {
    std::vector<std::string> paths;
    bool options = true;
    bool seams = false;
    for (const std::string& argument : arguments) {
        // Only the first "--" is taken as the end of the options; a second one is a path like any
        // other argument after it.
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            return Only(CommandLine::Action::Help);
        } else if (options && argument == "--version") {
            return Only(CommandLine::Action::Version);
        } else if (options && argument == "--seams") {
            seams = true;
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            return Misuse("unknown option '" + argument + "'");
        } else if (argument.empty()) {
            // Has to be refused here, because absolute() looks at the first character of each
            // path.
            return Misuse("an empty path names no folder or file");
        } else {
            paths.push_back(argument);
        }
    }
    // With the working folder /home/pictures, "a.bmp" is taken as /home/pictures/a.bmp, while
    // "/tmp/a.bmp" stays under the root. Both are then normalized.
    const auto absolute = [&](const std::string& path) {
        return platform::NormalizePath(path.front() == '/' ? path : workingFolder + "/" + path);
    };
    CommandLine line;
    // Any number of paths from one up will do here, in `paths`; a normal start takes at most one,
    // in `path`.
    if (seams) {
        if (paths.empty()) return Misuse("--seams needs a file or folder");
        line.action = CommandLine::Action::Seams;
        for (const std::string& path : paths) line.paths.push_back(absolute(path));
        return line;
    }
    if (paths.size() > 1) return Misuse("one folder or file at most");
    // Without a path the field stays empty, which tells the caller that no starting place was
    // given.
    if (!paths.empty()) line.path = absolute(paths.front());
    return line;
}

// Written by hand, apart from the parsing, so a change to the options in ParseCommandLine() has to
// be made here as well.
std::string HelpText() {
    return "Usage: mosaivo [FOLDER | FILE]\n"
           "       mosaivo --seams PATH...\n"
           "View textures tiled over the window; Del sends the shown one to the trash.\n"
           "\n"
           "  FOLDER           start in this folder\n"
           "  FILE             start in the file's folder with the file shown\n"
           "  --seams PATH...  print the seam scores of these pictures, and of the\n"
           "                   pictures in these folders, and exit: one line each,\n"
           "                   H, V, WIDTHxHEIGHT and the path, separated by tabs\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "Without FOLDER or FILE, Mosaivo starts in its own folder; installed, in\n"
           "your Pictures folder, else your home folder.\n"
           "\n"
           "A seam score is about 1 or less where copies of a texture meet without a\n"
           "visible seam, and 2 or more where they meet at one: H where copies meet\n"
           "side by side, V where they meet one above the other. Pictures that can't\n"
           "be read are named on standard error, and the exit status is then 1.\n";
}

std::string VersionText() {
    return std::string(version::kOriginalFileName) + " " + std::to_string(version::kMajor) + "." +
           std::to_string(version::kMinor) + "." + std::to_string(version::kRevision) + "." +
           std::to_string(version::kBuild) + "\n" + version::kLegalCopyright + "\n" +
           version::kProductName + " is freeware.\n";
}

}  // namespace viewer
