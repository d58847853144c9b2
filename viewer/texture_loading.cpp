// The file list's Click: load the selected file into the preview, name it in
// the title and tile it over the window.
#include <QImage>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "platform/forms/after_paints.h"
#include "platform/forms/services.h"
#include "platform/fs/folder_watch.h"
#include "platform/picture/client/load_picture.h"
#include "viewer/form1.h"
#include "viewer/rules/int16.h"
#include "viewer/rules/selected_file_path.h"
#include "viewer/rules/titles.h"

namespace viewer {

void Form1::FileList_Click() {
    // Other programs' changes to the folder wait until this file is shown: a
    // list read again meanwhile would make this click give up.
    const platform::FolderWatch::Hold laterChanges(*folderWatch_);
    // A load still waiting for its decoder gives way to this newer selection.
    platform::picture::AbandonPictureLoads();
    std::optional<ListedFile> started;
    try {
        ResetView();
        const std::string path = SelectedFilePath(FileList().path(), FileList().fileName());
        setMousePointer(platform::MousePointer::Hourglass);
        // Let the pointer and any pending repaint show before the load.
        started = selectedEntry();
        platform::DoEvents();
        // The window runs on while the helper decodes, so handlers may run
        // during the event pass and during the load. When one of them (a
        // newer click, a folder or filter change, Del) has changed the
        // selected file or read the list again, it has put the screen in step
        // with the list; showing the file this click started with would show
        // one file while another is selected.
        if (selectedEntry() != *started) {
            setMousePointer(platform::MousePointer::Default);
            return;
        }
        platform::picture::DecodedTexture texture = platform::picture::LoadTexture(path);
        if (selectedEntry() != *started) {
            setMousePointer(platform::MousePointer::Default);
            return;
        }
        showTexture(std::move(texture));
        tileWidth_ = ToInt16(picImage().deviceSize().width());
        tileHeight_ = ToInt16(picImage().deviceSize().height());
        setWindowTitle(FileTitle(path, tileWidth_, tileHeight_));
        setMousePointer(platform::MousePointer::Default);
        TileBackground();
        // Once this frame is on screen: on two cores the helpers decoding
        // would otherwise slow it.
        platform::CallAfterPendingPaints(this, tr("Decoding the neighbouring files"),
                                         [this, shown = *started] {
                                             if (selectedEntry() == shown) decodeNeighboursAhead();
                                         });
    } catch (const platform::picture::PictureLoadAbandoned&) {
        // A newer selection or the program's end took over.
        setMousePointer(platform::MousePointer::Default);
    } catch (const platform::picture::DecoderUnavailable& failure) {
        // Every picture fails until the installation is mended: the first
        // failure of the run says why.
        if (showLoadFailure(started) && !toldDecoderUnavailable_) {
            toldDecoderUnavailable_ = true;
            platform::MessageBox(platform::DisplayText(failure.what()), QStringLiteral("Mosaivo"),
                                 this);
        }
    } catch (const std::exception&) {
        showLoadFailure(started);
    }
}

bool Form1::showLoadFailure(const std::optional<ListedFile>& started) {
    setMousePointer(platform::MousePointer::Default);
    // A failure of a file no longer selected is not shown.
    if (started && selectedEntry() != *started) return false;
    platform::Beep();
    showShape(false);
    ResetView();
    setWindowTitle(FailureTitle());
    return true;
}

void Form1::decodeNeighboursAhead() {
    const int index = FileList().listIndex();
    const int step = index >= lastShownIndex_ ? 1 : -1;
    lastShownIndex_ = index;
    std::vector<platform::BytePath> neighbours;
    for (const int neighbour : {index + step, index - step})
        if (neighbour >= 0 && neighbour < FileList().listCount())
            neighbours.push_back(
                SelectedFilePath(FileList().path(), FileList().entryName(neighbour)));
    platform::picture::DecodePicturesAhead(neighbours);
}

void Form1::dropPictureWork() {
    platform::picture::AbandonPictureLoads();
    platform::picture::DecodePicturesAhead({});
}

}  // namespace viewer
