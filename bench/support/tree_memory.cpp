#include "bench/support/tree_memory.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace bench {
namespace {

// The process IDs of `pid` and of all its descendants.
std::vector<std::string> ProcessTree(const std::string& pid) {
    std::vector<std::string> tree{pid};
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task")) {
        std::ifstream children(task.path() / "children");
        for (std::string child; children >> child;)
            for (std::string& below : ProcessTree(child)) tree.push_back(std::move(below));
    }
    return tree;
}

}  // namespace

double TreeBytes(const std::string& root) {
    std::map<std::pair<dev_t, ino_t>, double> memoryFiles;
    const auto noteMemoryFile = [&](const std::string& path) {
        struct stat file {};
        if (stat(path.c_str(), &file) == 0)
            memoryFiles[{file.st_dev, file.st_ino}] = static_cast<double>(file.st_blocks) * 512;
    };
    double shared = 0;
    for (const std::string& pid : ProcessTree(root)) {
        const std::string proc = "/proc/" + pid;
        std::ifstream smaps(proc + "/smaps");
        bool memoryFile = false;
        for (std::string line; std::getline(smaps, line);) {
            std::istringstream fields(line);
            std::string first;
            fields >> first;
            if (first == "Pss:" && !memoryFile) {
                double kilobytes = 0;
                fields >> kilobytes;
                shared += kilobytes * 1024;
            } else if (first.find('-') != std::string::npos && first.back() != ':') {
                std::string name;
                for (int skip = 0; skip < 4; ++skip) fields >> name;
                std::getline(fields >> std::ws, name);
                memoryFile = name.starts_with("/memfd:");
                if (memoryFile) noteMemoryFile(proc + "/map_files/" + first);
            }
        }
        std::error_code unreadable;
        for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd", unreadable)) {
            std::error_code gone;
            if (std::filesystem::read_symlink(fd.path(), gone).string().starts_with("/memfd:"))
                noteMemoryFile(fd.path());
        }
    }
    for (const auto& [file, bytes] : memoryFiles) shared += bytes;
    return shared;
}

}  // namespace bench
