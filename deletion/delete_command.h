#pragma once

#include "deletion/trashed_files.h"

namespace viewer {
class Form1;
}

namespace deletion {

// The main window's Delete command (Del): the selected file goes to the trash
// at once, without a question, and the file that stood before it is shown.
// A file the trash took joins `trashed`.
void DeleteSelectedFile(viewer::Form1& form, TrashedFiles& trashed);

// Makes Del and "&Delete" of `form` run the command, and Ctrl+Z and
// "&Undo Delete" put back what it trashed, newest first.
void InstallDeleteCommand(viewer::Form1& form);

}  // namespace deletion
