#pragma once

namespace viewer {
class Form1;
}

namespace deletion {

// The main window's Delete command (Del): the selected file goes to the trash
// at once, without a question, and the file that stood before it is shown.
void DeleteSelectedFile(viewer::Form1& form);

// Makes Del and "&Delete" of `form` run the command.
void InstallDeleteCommand(viewer::Form1& form);

}  // namespace deletion
