#pragma once

#include <vector>

#include "platform/trash/trash.h"

namespace deletion {

// The files the Delete command sent to the trash this run and that are not
// put back yet, oldest first. The list lives for the run only.
using TrashedFiles = std::vector<platform::TrashEntry>;

}  // namespace deletion
