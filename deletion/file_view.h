#pragma once

#include <string>

#include "platform/core/byte_path.h"

namespace platform {
class DirListBox;
class FileListBox;
}  // namespace platform

namespace deletion {

// What the Delete and Undo Delete commands use of the window that shows the
// files: its folder and file lists, showing a file, following the commands'
// own changes, and the Undo Delete command's state. app/ fits the main
// window to it.
class FileView {
  public:
    virtual platform::FileListBox& FileList() = 0;
    virtual platform::DirListBox& DirList() = 0;
    // Shows the file list's selected entry, as a click on it does.
    virtual void FileList_Click() = 0;
    // Moves to the folder of `path` (a full path) and shows that file there.
    virtual void ShowFile(const platform::BytePath& path) = 0;
    // Brings the lists up to date after the command changed `name` in the
    // shown folder, so that they show what reading the folder again would.
    // Fails (platform::Failure) when the folder can no longer be read.
    virtual void CatchUpWithFolder(const std::string& name) = 0;
    virtual void EnableUndo(bool enabled) = 0;

  protected:
    ~FileView() = default;
};

}  // namespace deletion
