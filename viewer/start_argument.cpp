// Where the window starts: the folder or file named on the command line.
#include <sys/stat.h>

#include <cerrno>

#include "platform/core/failure.h"
#include "platform/forms/after_paints.h"
#include "platform/forms/services.h"
#include "platform/picture/client/load_picture.h"
#include "viewer/form1.h"
#include "viewer/rules/selected_file_path.h"

namespace viewer {

// Returns false only after a message box has told the user why. A regular file that SelectFile
// can't list still returns true, with nothing decoded and no click run.
bool Form1::openArgument(const platform::BytePath& argument) {
    try {
        // stat follows symbolic links, so a link to a folder opens as a folder and a link to a
        // file as a file.
        struct stat info {};
        if (stat(argument.c_str(), &info) != 0)
            throw platform::Failure("Cannot open \"" + argument +
                                    "\": " + platform::ErrnoText(errno) + ".");
        if (S_ISDIR(info.st_mode)) {
            DriveList().setDrive(argument);
            DirList().setPath(argument);
        } else if (S_ISREG(info.st_mode)) {
            if (SelectFile(argument)) {
                // Decoding starts now, beside the window's first paint; the
                // click after it takes the decode over.
                platform::picture::DecodePicturesAhead(
                    {SelectedFilePath(FileList().path(), FileList().fileName())});
                // The click is put off instead of run here, so the window can paint before the
                // picture is loaded.
                showSelectionWhenPainted();
            }
        } else {
            throw platform::Failure("Cannot open \"" + argument +
                                    "\": it is neither a folder nor a file.");
        }
        return true;
    } catch (const platform::Failure& failure) {
        platform::MessageBox(platform::DisplayText(failure.what()), QStringLiteral("Mosaivo"),
                             this);
        return false;
    }
}

// The selected entry is copied into the callback now and compared again when it runs. If the
// selection has changed between the two, FileList_Click is not called for the stale one.
void Form1::showSelectionWhenPainted() {
    platform::CallAfterPendingPaints(this, tr("Showing the file"),
                                     [this, wanted = selectedEntry()] {
                                         if (selectedEntry() == wanted) FileList_Click();
                                     });
}

}  // namespace viewer
