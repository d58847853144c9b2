// The registry values this system offers, found on Linux from the programs
// installed on the search path.
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/registry/registry.h"

namespace platform {
namespace {

// System information programs of the Linux desktops, the preferred first.
constexpr std::array<std::string_view, 3> kSystemInformationPrograms = {"hardinfo2", "hardinfo",
                                                                        "kinfocenter"};

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The full path of `program` in the first folder of searchPath that holds it
// as an executable file; empty when none does. Empty entries (the working
// folder, to a shell) are skipped: a tool is never taken from wherever the
// program happens to run.
std::string FindOnSearchPath(std::string_view program, std::string_view searchPath) {
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos) end = searchPath.size();
        const std::string_view folder = searchPath.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate(folder);
            if (candidate.back() != '/') candidate += '/';
            candidate += program;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

RegistryHive SystemHive(std::string_view searchPath) {
    RegistryHive hive;
    for (const std::string_view program : kSystemInformationPrograms) {
        const std::string found = FindOnSearchPath(program, searchPath);
        if (found.empty()) continue;
        hive.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                      TextValue(found));
        break;
    }
    return hive;
}

}  // namespace platform
