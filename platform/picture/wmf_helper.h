#pragma once

#include <chrono>

#include "platform/core/byte_path.h"

namespace platform {

// Windows metafiles are rendered by the helper program mosaivo-wmf-render. The
// loader looks for it beside the running program, then in ../libexec/mosaivo/
// relative to it. Tests, which run from elsewhere, name it here; an empty path
// returns to the lookup.
void SetWmfHelperPath(BytePath path);

// How long reading and scanning one metafile may take before the helper is
// killed (10 s unless set); drawing adds time in proportion to the picture's size.
void SetWmfHelperTimeout(std::chrono::milliseconds timeout);

}  // namespace platform
