// The file list's Click: load the selected file into the preview, name it in
// the title and tile it over the window.
#include <QImage>
#include <QScopedValueRollback>
#include <chrono>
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
#include "viewer/rules/look_ahead.h"
#include "viewer/rules/selected_file_path.h"
#include "viewer/rules/titles.h"

namespace viewer {

namespace {

// Selections this close after the one before, in the same direction, are a
// burst: a key held (repeating every 25-40 ms) or pressed quickly.
constexpr std::chrono::milliseconds kBurstGap{250};

}  // namespace

void Form1::FileList_Click() {
    noteSelectionStep();
    // A click while another waits for its picture: the waiting one gives way
    // and shows this newer selection itself, once its wait has ended. So a
    // held key never stacks waits inside each other, and each new selection
    // starts its decode at once.
    if (showingSelection_) {
        newerSelection_ = true;
        platform::picture::AbandonPictureLoads();
        return;
    }
    // Other programs' changes to the folder wait until this file is shown: a
    // list read again meanwhile would make this click give up.
    const platform::FolderWatch::Hold laterChanges(*folderWatch_);
    const QScopedValueRollback showing(showingSelection_, true);
    do {
        newerSelection_ = false;
        showSelection();
    } while (newerSelection_);
}

void Form1::noteSelectionStep() {
    const int index = FileList().listIndex();
    const auto now = std::chrono::steady_clock::now();
    const int step = index == lastSelectedIndex_ ? lastStep_ : index > lastSelectedIndex_ ? 1 : -1;
    inBurst_ =
        index != lastSelectedIndex_ && step == lastStep_ && now - lastSelectedAt_ < kBurstGap;
    lastStep_ = step;
    lastSelectedIndex_ = index;
    lastSelectedAt_ = now;
}

void Form1::showSelection() {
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
        // selected file or read the list again, showing the file this click
        // started with would show one file while another is selected.
        if (selectedEntry() != *started) {
            setMousePointer(platform::MousePointer::Default);
            return;
        }
        // In a burst the user is past this file before it shows: the next
        // ones start decoding beside it.
        platform::picture::DecodedTexture texture = platform::picture::LoadTexture(
            path, inBurst_ ? neighboursAhead() : std::vector<platform::BytePath>{});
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
        platform::CallAfterPendingPaints(
            this, tr("Decoding the neighbouring files"), [this, shown = *started] {
                if (selectedEntry() == shown)
                    platform::picture::DecodePicturesAhead(neighboursAhead());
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

std::vector<platform::BytePath> Form1::neighboursAhead() {
    std::vector<platform::BytePath> neighbours;
    for (const int entry :
         EntriesAhead(FileList().listIndex(), FileList().listCount(), lastStep_, inBurst_))
        neighbours.push_back(SelectedFilePath(FileList().path(), FileList().entryName(entry)));
    return neighbours;
}

void Form1::dropPictureWork() {
    // A click deferred to the waiting one is overtaken by this change too.
    newerSelection_ = false;
    platform::picture::AbandonPictureLoads();
    platform::picture::DecodePicturesAhead({});
}

}  // namespace viewer
