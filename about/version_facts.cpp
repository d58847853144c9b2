/*
 * Answers from a test's replacement if one is set, otherwise from the built-in version constants.
 */
#include "about/version_facts.h"

#include "version.h"

namespace about {

VersionFacts ProgramVersion() {
    if (const auto& read = platform::Overrides<VersionOverride>().read) return read();
    return {version::kMajor, version::kMinor, version::kRevision, version::kLegalCopyright};
}

}  // namespace about
