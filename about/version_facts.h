#pragma once

#include <functional>
#include <string>

namespace about {

// The facts of the program's version resource that the About dialog shows.
struct VersionFacts {
    int major = 0;
    int minor = 0;
    int revision = 0;
    std::string legalCopyright;
};

// Where the dialog reads them; a source may throw when the facts can't be read.
using VersionSource = std::function<VersionFacts()>;

// The facts this program was built with.
VersionFacts ProgramVersion();

}  // namespace about
