#pragma once

#include <functional>
#include <string>
#include <tuple>

#include "platform/core/test_seam.h"

namespace about {

// The facts of the program's version resource that the About dialog shows.
struct VersionFacts {
    int major = 0;
    int minor = 0;
    int revision = 0;
    std::string legalCopyright;
};

// The facts this program was built with. The dialog is ready for a failure
// (platform::Failure) to read them.
VersionFacts ProgramVersion();

// What tests replace (through platform::ScopedOverride): the facts read, with
// ones of their own or a failure.
struct VersionOverride {
    std::function<VersionFacts()> read;

    static constexpr auto Members() { return std::tuple(&VersionOverride::read); }
};

}  // namespace about
