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
    if (mount == answeredMount_ || (!path_.empty() && mount == MountPointOf(mounts, path_))) return;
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
    const BytePath target = NormalizePath(requested.empty() || requested.front() != kPathSeparator
                                              ? JoinPath(path_, requested)
                                              : requested);
    awaitAnswerFrom(target);
    std::vector<std::string> subfolders = ReadFolderEntries(target, EntryKind::Folder);
    std::sort(subfolders.begin(), subfolders.end(), NaturalLess);
    showFolder(target, subfolders);
    const bool changed = target != path_;
    path_ = target;
    driveFolders_.remember(DriveOf(target), target);
    if (changed && onChange) onChange();
}

void DirListBox::showFolder(const BytePath& path, const std::vector<std::string>& subfolders) {
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain from "/" down to the current folder.
    std::vector<BytePath> chain{"/"};
    for (size_t slash = path.find('/', 1); chain.back() != path; slash = path.find('/', slash + 1))
        chain.push_back(slash == BytePath::npos ? path : path.substr(0, slash));

    clear();
    int depth = 0;
    for (const BytePath& folder : chain) {
        const std::string_view name = depth == 0 ? std::string_view(folder) : FileNameOf(folder);
        auto* item = new QListWidgetItem(openIcon, QString(depth * 2, u' ') + DisplayText(name),
                                         this);  // owned by the list
        item->setData(kPathRole, Bytes(folder));
        ++depth;
    }
    currentFolderRow_ = depth - 1;
    setCurrentRow(currentFolderRow_);
    for (const std::string& name : subfolders) {
        auto* item =
            new QListWidgetItem(closedIcon, QString(depth * 2, u' ') + DisplayText(name), this);
        item->setData(kPathRole, Bytes(JoinPath(path, name)));
    }
}

}  // namespace platform
