#pragma once

#include <QString>

#include "deletion/file_view.h"
#include "platform/trash/file_operation.h"

namespace viewer {
class Form1;
}

namespace app {

// The main window as the Delete and Undo Delete commands see it.
class Form1FileView final : public deletion::FileView {
  public:
    explicit Form1FileView(viewer::Form1& form) : form_(form) {}

    platform::FileListBox& FileList() override;
    platform::DirListBox& DirList() override;
    void FileList_Click() override;
    void ShowFile(const platform::BytePath& path) override;
    void CatchUpWithFolder(const std::string& name) override;
    void EnableUndo(bool enabled) override;

  private:
    viewer::Form1& form_;
};

// Failures of the shell's file operation as the shell shows them: one
// message box.
void ShowFileOperationFailures(const QString& text, const QString& title);

// Makes Del and "&Delete" of `form` run the Delete command, and Ctrl+Z and
// "&Undo Delete" put back what it trashed, newest first. Files the trash does
// not take go to `reportFailures`.
void InstallDeleteCommand(viewer::Form1& form, platform::FailureReport reportFailures);

}  // namespace app
