#include "about/version_facts.h"

#include "version.h"

namespace about {

VersionFacts ProgramVersion() {
    return {version::kMajor, version::kMinor, version::kRevision, version::kLegalCopyright};
}

}  // namespace about
