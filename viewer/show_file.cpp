// Showing one file by its path, as the start and Undo Delete both do: its
// folder, and the filter that lists it when the chosen one does not.
#include "platform/core/byte_path.h"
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

void Form1::ShowFile(const platform::BytePath& path) {
    if (SelectFile(path)) FileList_Click();
}

bool Form1::SelectFile(const platform::BytePath& path) {
    const size_t slash = path.find_last_of(platform::kPathSeparator);
    const platform::BytePath folder = slash == 0 ? platform::BytePath("/") : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (platform::SameFileObject(FileList().path(), folder)) {
        CatchUpWithFolder(name);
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
