/*
 * Shows the chain of folders from "/" down to the current one, then that folder's subfolders, and
 * moves when a row is activated or a path or drive is set. Each move goes through setPath, which
 * waits for the folder's mount to answer and reads the folder before it touches the rows or path_,
 * so a failure in either step leaves both as they were. Rows carry their full path as bytes, and
 * later lookups work from those rather than from the indented text.
 */
#include "platform/forms/dir_list_box.h"

#include <QKeyEvent>
#include <QStyle>
#include <algorithm>
#include <chrono>

#include "platform/core/failure.h"
#include "platform/core/mount_table.h"
#include "platform/forms/event_guard.h"
#include "platform/forms/services.h"
#include "platform/fs/folder_listing.h"
#include "platform/fs/folder_probe.h"
#include "platform/fs/natural_order.h"

namespace platform {
namespace {

constexpr int kPathRole = Qt::UserRole;
// Long enough for a disk to spin up, short enough that a user waits it out.
constexpr std::chrono::seconds kAnswerTimeout{3};

BytePath DriveOf(const BytePath& path) { return DriveOfPath(ReadMountTable(), path); }

// The mount holding `path`, pseudo file systems included: a FUSE mount of
// the desktop's can hang as well as a network share.
BytePath MountPointOf(const std::vector<MountEntry>& mounts, const BytePath& path) {
    const MountEntry* mount = MountOfPath(mounts, path);
    // With no mount found, the path counts as being on the root file system.
    return mount != nullptr ? mount->mountPoint : BytePath("/");
}

// The hourglass over every window while a slow answer is awaited, the
// pointer as it was afterwards.
class ScopedScreenHourglass {
  public:
    ScopedScreenHourglass() = default;
    ~ScopedScreenHourglass() {
        if (shown_) SetScreenPointer(before_);
    }
    ScopedScreenHourglass(const ScopedScreenHourglass&) = delete;
    ScopedScreenHourglass& operator=(const ScopedScreenHourglass&) = delete;

    void show() {
        // A second call would otherwise save the hourglass itself as the pointer to restore.
        if (shown_) return;
        shown_ = true;
        before_ = ScreenPointer();
        SetScreenPointer(MousePointer::Hourglass);
    }

  private:
    bool shown_ = false;
    MousePointer before_ = MousePointer::Default;
};

QByteArray Bytes(const BytePath& path) {
    return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        Guarded(tr("Opening the folder"), [&] { activate(item); });
    });
}

void DirListBox::activate(QListWidgetItem* item) {
    // The path is copied out first: a successful setPath clears the list, which deletes `item`.
    const QByteArray bytes = item->data(kPathRole).toByteArray();
    try {
        setPath(BytePath(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const Failure&) {
        // The list stays where it was, its own folder marked again.
        setCurrentRow(currentFolderRow_);
        throw;
    }
}

void DirListBox::setDrive(const BytePath& drive) {
    // A dead drive fails here once, not once for every folder tried below.
    awaitAnswerFrom(drive);
    setNearestPath(driveFolders_.currentFolder(drive), drive);
}

// Tries `folder`, then each parent, up to `top`, whose failure reaches the caller. For
// "/media/a/b" under "/media" it tries "/media/a/b", "/media/a" and "/media". Comparing lengths is
// enough to stop there only because `folder` lies at or below `top`.
void DirListBox::setNearestPath(const BytePath& folder, const BytePath& top) {
    BytePath candidate = folder;
    for (;;) {
        try {
            setPath(candidate);
            return;
        } catch (const Failure&) {
            if (candidate.size() <= top.size()) throw;
            candidate = ParentFolder(candidate);
        }
    }
}

void DirListBox::awaitAnswerFrom(const BytePath& folder) {
    const std::vector<MountEntry> mounts = ReadMountTable();
    const BytePath mount = MountPointOf(mounts, folder);
    // No new question for the mount that answered last or the one the current folder is on, so
    // moving about within one mount doesn't probe it each time.
    if (mount == answeredMount_ || (!path_.empty() && mount == MountPointOf(mounts, path_))) return;
    // Cleared before the probe, so if that throws, no mount stays marked as having answered.
    answeredMount_.clear();
    // A local file system always answers: no child needs to ask it first.
    if (const MountEntry* entry = MountOfPath(mounts, folder); entry && !MayStopAnswering(*entry)) {
        answeredMount_ = mount;
        return;
    }
    ScopedScreenHourglass hourglass;
    ProbeFolder(folder, kAnswerTimeout, [&] {
        hourglass.show();
        DoEventsExceptInput();
    });
    answeredMount_ = mount;
}

void DirListBox::setPath(const BytePath& requested) {
    // An empty path, or one that doesn't start with the separator, is taken relative to the
    // current folder.
    const BytePath target = NormalizePath(requested.empty() || requested.front() != kPathSeparator
                                              ? JoinPath(path_, requested)
                                              : requested);
    awaitAnswerFrom(target);
    FolderEntries entries = ReadFolderEntries(target);
    // Takes the folder names out and leaves an empty list behind, so the entries offered to
    // onChange below carry no folders. The target is passed along because path_ still names the
    // old folder here.
    showFolder(target, std::exchange(entries.folders, {}));
    // Must be worked out before path_ is overwritten. Setting the same folder again refreshes the
    // rows but doesn't raise onChange.
    const bool changed = target != path_;
    path_ = target;
    driveFolders_.remember(DriveOf(target), target);
    if (!changed || !onChange) return;
    // Held only while onChange runs, so a handler can use what was just read; it is dropped again
    // whether the handler returns or throws.
    entriesRead_ = std::move(entries);
    try {
        onChange();
    } catch (...) {
        entriesRead_.reset();
        throw;
    }
    entriesRead_.reset();
}

// Adds or removes single rows, so the rest of the list and its selection needn't be rebuilt. An
// entry already in the right state is left alone, which makes repeated reports harmless.
void DirListBox::update(const std::vector<EntryNow>& entries) {
    for (const EntryNow& entry : entries) {
        const int place = placeOf(entry.name);
        const bool listed = place < count() && subfolderName(place) == entry.name;
        if (entry.kind == EntryKind::Folder && !listed) addSubfolder(place, path_, entry.name);
        // takeItem gives up the list's ownership, so the item has to be deleted here.
        if (entry.kind != EntryKind::Folder && listed) delete takeItem(place);
    }
}

void DirListBox::relist(std::vector<std::string> subfolders) {
    showFolder(path_, std::move(subfolders));
}

std::string DirListBox::subfolderName(int row) const {
    const QByteArray path = item(row)->data(kPathRole).toByteArray();
    return std::string(
        FileNameOf(std::string_view(path.constData(), static_cast<size_t>(path.size()))));
}

// Binary search for the first subfolder row whose name doesn't sort before `name`: its own row if
// listed, otherwise where it belongs. With a, c, e in rows 2 to 4, looking for d narrows [2, 5) to
// [4, 5) and returns 4. The rows must be in NaturalLess order, as showFolder's sort leaves them.
int DirListBox::placeOf(std::string_view name) const {
    int low = firstSubfolderRow(), high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (NaturalLess(subfolderName(middle), name))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void DirListBox::addSubfolder(int row, const BytePath& folder, std::string_view name) {
    auto* entry = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirClosedIcon),
                                      QString(firstSubfolderRow() * 2, u' ') + DisplayText(name));
    entry->setData(kPathRole, Bytes(JoinPath(folder, name)));
    insertItem(row, entry);  // the list owns it
}

void DirListBox::showFolder(const BytePath& path, std::vector<std::string> subfolders) {
    std::sort(subfolders.begin(), subfolders.end(), NaturalLess);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);

    // The chain from "/" down to the current folder.
    std::vector<BytePath> chain{"/"};
    // For "/home/u" the slash at 5 gives "/home"; no further slash is found, so the whole path is
    // added and the loop ends. For "/" the chain already ends in the path and nothing is added.
    // The path must be absolute.
    for (size_t slash = path.find('/', 1); chain.back() != path; slash = path.find('/', slash + 1))
        chain.push_back(slash == BytePath::npos ? path : path.substr(0, slash));

    clear();
    int depth = 0;
    for (const BytePath& folder : chain) {
        const std::string_view name = depth == 0 ? std::string_view(folder) : FileNameOf(folder);
        // Two spaces per level: "/" has none, "home" two and "u" four.
        auto* item = new QListWidgetItem(openIcon, QString(depth * 2, u' ') + DisplayText(name),
                                         this);  // owned by the list
        item->setData(kPathRole, Bytes(folder));
        ++depth;
    }
    currentFolderRow_ = depth - 1;
    setCurrentRow(currentFolderRow_);
    for (const std::string& name : subfolders) addSubfolder(count(), path, name);
}

}  // namespace platform
