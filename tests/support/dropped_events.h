#pragma once

#include "platform/fs/folder_watch.h"

namespace testsupport {

// The folder watch's events as a kernel whose queue ran full gives them:
// every batch it hands over becomes a single overflow, the names dropped.
platform::FolderWatchOverride KernelDropsEvents();

}  // namespace testsupport
