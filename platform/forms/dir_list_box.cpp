#include "platform/forms/dir_list_box.h"

#include <QKeyEvent>
#include <QStyle>
#include <algorithm>

#include "platform/core/event_guard.h"
#include "platform/core/failure.h"
#include "platform/core/mount_table.h"
#include "platform/forms/drive_folders.h"
#include "platform/fs/folder_listing.h"

namespace platform {
namespace {

constexpr int kPathRole = Qt::UserRole;

BytePath MountPointOf(const BytePath& path) {
    const std::vector<MountEntry> mounts = ReadMountTable();
    const MountEntry* mount = MountOfPath(mounts, path);
    return mount != nullptr ? mount->mountPoint : BytePath("/");
}

QByteArray Bytes(const BytePath& path) {
    return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    driveOf = MountPointOf;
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
    // The drive's current folder may have been removed meanwhile: then the
    // nearest folder above it that is still there, up to the drive's root,
    // whose failure is the drive's.
    BytePath folder = DriveFolders::instance().currentFolder(drive);
    while (folder.size() > drive.size()) {
        try {
            setPath(folder);
            return;
        } catch (const Failure&) {
            folder = folder.substr(0, std::max<size_t>(folder.rfind('/'), 1));
        }
    }
    setPath(drive);
}

void DirListBox::setPath(const BytePath& requested) {
    const BytePath target = NormalizePath(
        requested.empty() || requested.front() != '/' ? path_ + "/" + requested : requested);
    std::vector<std::string> subfolders = ReadFolderEntries(target, EntryKind::Folder);
    std::sort(subfolders.begin(), subfolders.end(), NaturalLess);
    const BytePath drive = driveOf(target);
    show(drive, target, subfolders);
    const bool changed = target != path_;
    path_ = target;
    DriveFolders::instance().remember(drive, target);
    if (changed && onChange) onChange();
}

void DirListBox::show(const BytePath& drive, const BytePath& path,
                      const std::vector<std::string>& subfolders) {
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain from the drive's root down to the current folder.
    std::vector<BytePath> chain{drive};
    for (size_t slash = path.find('/', drive == "/" ? 1 : drive.size() + 1); chain.back() != path;
         slash = path.find('/', slash + 1))
        chain.push_back(slash == BytePath::npos ? path : path.substr(0, slash));

    clear();
    int depth = 0;
    for (const BytePath& folder : chain) {
        const std::string_view name = depth == 0
                                          ? std::string_view(folder)
                                          : std::string_view(folder).substr(folder.rfind('/') + 1);
        auto* item = new QListWidgetItem(openIcon, QString(depth * 2, u' ') + DisplayText(name),
                                         this);  // owned by the list
        item->setData(kPathRole, Bytes(folder));
        ++depth;
    }
    currentFolderRow_ = depth - 1;
    setCurrentRow(currentFolderRow_);
    const BytePath prefix = path == "/" ? path : path + "/";
    for (const std::string& name : subfolders) {
        auto* item =
            new QListWidgetItem(closedIcon, QString(depth * 2, u' ') + DisplayText(name), this);
        item->setData(kPathRole, Bytes(prefix + name));
    }
}

}  // namespace platform
