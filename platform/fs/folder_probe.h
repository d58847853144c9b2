#pragma once

#include <chrono>
#include <functional>

#include "platform/core/byte_path.h"

namespace platform {

// Asks whether a folder can be read, without risking the program on it: a dead
// network share blocks every access for minutes, in a state no signal ends.
// A short-lived child process reads the folder's first entries; when it gives
// no answer within `timeout` it is killed and left to be reaped in the
// background, so nothing of the program waits on the share, exit included.
// `whileWaiting` runs every few milliseconds once the answer is slow to come
// (the caller keeps its windows painted). Throws platform::Failure naming the
// folder and the reason when it can't be read or did not answer.
void ProbeFolder(const BytePath& folder, std::chrono::milliseconds timeout,
                 const std::function<void()>& whileWaiting);

}  // namespace platform
