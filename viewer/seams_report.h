#pragma once

#include <vector>

#include "platform/core/byte_path.h"

namespace viewer {

// `mosaivo --seams PATH...`: one line on standard output for each picture
// file among `paths` and each picture listed in a folder among them (those
// "All Pictures" lists, in the file list's order), in that order, as
// SeamReportLine writes it. A file that can't be read and a folder that can't
// be listed are named on standard error ("mosaivo: PATH: reason"). While it
// works, a progress line is kept on standard error when that is a terminal.
// Runs in the event loop of the application, which needs no display; returns
// the exit status, 1 when anything could not be read.
int PrintSeams(const std::vector<platform::BytePath>& paths);

}  // namespace viewer
