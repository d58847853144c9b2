/*
 * Falls through three choices: the program's own folder, the user's Pictures folder, home.
 */
#include "viewer/start_folder.h"

#include "platform/core/user_folders.h"
#include "platform/fs/folder_listing.h"

namespace viewer {

platform::BytePath DefaultStartFolder(const platform::BytePath& programFolder,
                                      const platform::BytePath& installedBinFolder) {
    if (!platform::SameFileObject(programFolder, installedBinFolder)) return programFolder;
    // value_or evaluates its argument first, so HomeFolder() runs even when Pictures is found.
    return platform::UserFolder("PICTURES").value_or(platform::HomeFolder());
}

}  // namespace viewer
