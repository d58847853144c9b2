// The file list's Click: load the selected file into the preview, name it in
// the title and tile it over the window.
#include <exception>

#include "platform/fs/folder_watch.h"
#include "platform/forms/services.h"
#include "platform/picture/load_picture.h"
#include "viewer/form1.h"
#include "viewer/rules/int16.h"
#include "viewer/rules/selected_file_path.h"
#include "viewer/rules/titles.h"

namespace viewer {

void Form1::FileList_Click() {
    // Other programs' changes to the folder wait until this file is shown: a
    // list read again meanwhile would make this click give up.
    const platform::FolderWatch::Hold laterChanges(*folderWatch_);
    try {
        ResetView();
        const std::string path = SelectedFilePath(FileList().path(), FileList().fileName());
        setMousePointer(platform::MousePointer::Hourglass);
        // Let the pointer and any pending repaint show before the load blocks.
        const ListedFile started = selectedEntry();
        platform::DoEvents();
        if (selectedEntry() != started) {
            // A handler run meanwhile (a newer click, a folder or filter
            // change, Del) has put the screen in step with the list; loading
            // the file this click started with would show one file while
            // another is selected.
            setMousePointer(platform::MousePointer::Default);
            return;
        }
        picImage().setPicture(platform::LoadPicture(path));
        tileWidth_ = ToInt16(picImage().width());
        tileHeight_ = ToInt16(picImage().height());
        setWindowTitle(FileTitle(path, tileWidth_, tileHeight_));
        setMousePointer(platform::MousePointer::Default);
        TileBackground();
    } catch (const std::exception&) {
        platform::Beep();
        setMousePointer(platform::MousePointer::Default);
        showShape(false);
        ResetView();
        setWindowTitle(FailureTitle());
    }
}

}  // namespace viewer
