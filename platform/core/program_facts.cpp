#include "platform/core/program_facts.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/failure.h"

namespace platform {

BytePath ProgramFolder() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) throw Failure("Cannot find the program's own folder: " + ErrnoText(errno));
        if (static_cast<size_t>(length) < buffer.size()) {
            // The kernel gives an absolute path, so the parent is a folder.
            return ParentFolder(std::string_view(buffer.data(), static_cast<size_t>(length)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::uint64_t AvailableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    for (std::string key; meminfo >> key;) {
        std::uint64_t kilobytes = 0;
        if (key == "MemAvailable:" && meminfo >> kilobytes) return kilobytes * 1024;
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

}  // namespace platform
