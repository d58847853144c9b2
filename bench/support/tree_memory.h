#pragma once

#include <string>

namespace bench {

// The proportional share (PSS) of every page the process `root` ("self" for
// this one) and all its descendants map, but memory files by their allocated
// size, each once, mapped or only held open: a picture's memory file is mapped
// as drawing reads it, yet all of it is in memory.
double TreeBytes(const std::string& root = "self");

}  // namespace bench
