/*
 * Connects the deletion commands to the main window. An adapter passes what they ask of the view
 * on to the form, and two handlers set on the form run them over one shared state.
 */
#include "app/form1_commands.h"

#include <memory>
#include <utility>

#include "deletion/delete_command.h"
#include "deletion/undo_command.h"
#include "platform/forms/services.h"
#include "viewer/form1.h"

namespace app {

platform::FileListBox& Form1FileView::FileList() { return form_.FileList(); }

platform::DirListBox& Form1FileView::DirList() { return form_.DirList(); }

void Form1FileView::FileList_Click() { form_.FileList_Click(); }

void Form1FileView::ShowFile(const platform::BytePath& path) { form_.ShowFile(path); }

void Form1FileView::CatchUpWithFolder(const std::string& name) { form_.CatchUpWithFolder(name); }

void Form1FileView::EnableUndo(bool enabled) { form_.mn_Undo().setEnabled(enabled); }

void ShowFileOperationFailures(const QString& text, const QString& title) {
    platform::MessageBox(text, title);
}

void InstallDeleteCommand(viewer::Form1& form, platform::FailureReport reportFailures) {
    // What the two commands share for the run: the window's view and the
    // files trashed and not put back yet.
    struct Commands {
        Form1FileView view;
        deletion::TrashedFiles trashed;
        platform::FailureReport reportFailures;
    };
    // Both handlers hold this pointer, so the state outlives this function. The view inside keeps
    // a plain reference to the form, which must therefore exist whenever a handler runs.
    // Installing again replaces both handlers and starts with an empty list of trashed files.
    const auto commands =
        std::make_shared<Commands>(Commands{Form1FileView(form), {}, std::move(reportFailures)});
    form.onDeleteCommand = [commands] {
        deletion::DeleteSelectedFile(commands->view, commands->trashed, commands->reportFailures);
    };
    form.onUndoCommand = [commands] {
        // Works on the same list that the delete handler passes on.
        deletion::UndoLastDelete(commands->view, commands->trashed);
    };
}

}  // namespace app
