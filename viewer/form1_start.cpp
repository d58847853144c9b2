// Where the window starts: the folder or file named on the command line, and
// showing one file by its path (the start and Undo Delete both do).
#include <sys/stat.h>

#include <cerrno>

#include "platform/core/failure.h"
#include "platform/forms/after_paints.h"
#include "platform/forms/services.h"
#include "platform/fs/folder_listing.h"
#include "viewer/form1.h"
#include "viewer/rules/filters.h"

namespace viewer {
namespace {

bool FilterLists(int filter, const std::string& name) {
    const QString pattern = PatternFromLabel(FilterLabels()[static_cast<size_t>(filter)]);
    return platform::FileMasks(platform::FromDisplayText(pattern)).matches(name);
}

// The filter entry to list `name` under when the chosen one does not: the
// default entry when it lists the name, else the first that does, -1 for none.
int FilterListing(const std::string& name) {
    if (FilterLists(kDefaultFilterIndex, name)) return kDefaultFilterIndex;
    for (int filter = 0; filter < static_cast<int>(FilterLabels().size()); ++filter)
        if (FilterLists(filter, name)) return filter;
    return -1;
}

}  // namespace

bool Form1::openArgument(const platform::BytePath& argument) {
    try {
        struct stat info {};
        if (stat(argument.c_str(), &info) != 0)
            throw platform::Failure("Cannot open \"" + argument +
                                    "\": " + platform::ErrnoText(errno) + ".");
        if (S_ISDIR(info.st_mode)) {
            DriveList().setDrive(argument);
            DirList().setPath(argument);
        } else if (S_ISREG(info.st_mode)) {
            if (SelectFile(argument)) showSelectionWhenPainted();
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

void Form1::showSelectionWhenPainted() {
    platform::CallAfterPendingPaints(this, tr("Showing the file"),
                                     [this, wanted = selectedEntry()] {
                                         if (selectedEntry() == wanted) FileList_Click();
                                     });
}

void Form1::ShowFile(const platform::BytePath& path) {
    if (SelectFile(path)) FileList_Click();
}

bool Form1::SelectFile(const platform::BytePath& path) {
    const size_t slash = path.find_last_of(platform::kPathSeparator);
    const platform::BytePath folder = slash == 0 ? platform::BytePath("/") : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (platform::SameFileObject(FileList().path(), folder)) {
        FileList().refresh();
    } else {
        DriveList().setDrive(folder);
        DirList().setPath(folder);
    }
    int index = FileList().indexOf(name);
    if (index < 0) {
        const int filter = FilterListing(name);
        if (filter < 0) return false;
        PatternCombo().setListIndex(filter);
        index = FileList().indexOf(name);
        if (index < 0) return false;
    }
    FileList().setListIndex(index);
    return true;
}

}  // namespace viewer
