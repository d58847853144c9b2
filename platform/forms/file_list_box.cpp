#include "platform/forms/file_list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/core/failure.h"
#include "platform/core/worker_pool.h"
#include "platform/forms/event_guard.h"
#include "platform/fs/natural_order.h"

namespace platform {

FileListBox::FileListBox(QWidget* parent) : UniformRowView(parent), model_(this) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(&model_);
}

void FileListBox::showFiles(const BytePath& path, const QString& pattern, FileMasks masks,
                            FolderEntries read) {
    SortNaturally(read.files, &WorkerPool::Shared());
    model_.putInOrder(read.files);
    model_.setNames(std::move(read.files));
    path_ = path;
    pattern_ = pattern;
    masks_ = std::move(masks);
    modifiedWhenRead_ = read.modified;
    ++changeCount_;
}

void FileListBox::setPath(const BytePath& path, std::optional<FolderEntries> read) {
    const BytePath folder = NormalizePath(path);
    if (read)
        read->files.keepOnly([&](std::string_view name) { return masks_.matches(name); });
    else
        read = ReadFolderEntries(folder, &masks_);
    showFiles(folder, pattern_, masks_, std::move(*read));
}

void FileListBox::setPattern(const QString& pattern) {
    FileMasks masks(FromDisplayText(pattern));
    if (path_.empty()) {
        pattern_ = pattern;
        masks_ = std::move(masks);
        return;
    }
    FolderEntries read = ReadFolderEntries(path_, &masks);
    showFiles(path_, pattern, std::move(masks), std::move(read));
}

void FileListBox::refresh() {
    if (!path_.empty()) showFiles(path_, pattern_, masks_, ReadFolderEntries(path_, &masks_));
}

void FileListBox::update(const std::vector<EntryNow>& entries) {
    std::vector<std::string_view> gone;
    std::vector<std::string_view> come;
    for (const EntryNow& entry : entries) {
        const bool listed = entry.kind == EntryKind::RegularFile && masks_.matches(entry.name);
        (listed ? come : gone).push_back(entry.name);
    }
    const std::string selected = fileName();
    if (!model_.change(gone, std::move(come))) return;
    ++changeCount_;
    keepSelectionOn(selected);
}

void FileListBox::relist(NameList files) {
    files.keepOnly([&](std::string_view name) { return masks_.matches(name); });
    model_.putInOrder(files);
    if (files == model_.names()) return;
    const std::string selected = fileName();
    model_.setNames(std::move(files));
    ++changeCount_;
    keepSelectionOn(selected);
}

void FileListBox::setOrder(Order less) {
    model_.setOrder(std::move(less));
    reorder();
}

void FileListBox::reorder() {
    const std::string selected = fileName();
    if (!model_.rearrange()) return;
    ++changeCount_;
    keepSelectionOn(selected);
}

void FileListBox::keepSelectionOn(const std::string& name) {
    if (name.empty() || fileName() == name) return;
    if (const int index = indexOf(name); index >= 0) setListIndex(index);
}

std::string FileListBox::fileName() const {
    const int index = listIndex();
    return index >= 0 ? entryName(index) : std::string();
}

int FileListBox::listIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void FileListBox::setListIndex(int index) {
    if (index < -1 || index >= model_.count())
        throw Failure("Invalid list index " + std::to_string(index) + " of " +
                      std::to_string(model_.count()) + " entries");
    if (index == -1) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex item = model_.index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
}

void FileListBox::raiseClick() {
    Guarded(tr("Showing the file"), [this] {
        if (onClick) onClick();
    });
}

namespace {

// Only the left button selects; the others neither move the selection nor show a file.
bool IsSelectingButton(const QMouseEvent& event) { return event.button() == Qt::LeftButton; }

}  // namespace

void FileListBox::focusInEvent(QFocusEvent* event) {
    const bool noneSelected = listIndex() < 0;
    UniformRowView::focusInEvent(event);
    // Gaining the focus by other means than a click, Qt makes the first entry
    // current, and the first Down would then select the second: as in the
    // classic list, the first arrow key selects the first entry.
    if (noneSelected && listIndex() < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void FileListBox::mousePressEvent(QMouseEvent* event) {
    if (!IsSelectingButton(*event)) {
        event->accept();
        return;
    }
    UniformRowView::mousePressEvent(event);
    // A click on an entry raises Click, also on the one already selected, so a
    // file can be shown again (after fixing it in another program, say).
    indexAfterPress_ = listIndex();
    if (indexAfterPress_ >= 0 && indexAt(event->position().toPoint()).isValid()) raiseClick();
}

void FileListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!IsSelectingButton(*event)) {
        event->accept();
        return;
    }
    UniformRowView::mouseReleaseEvent(event);
    // Dragging with the button held moves the selection too.
    if (listIndex() >= 0 && listIndex() != indexAfterPress_) raiseClick();
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!IsSelectingButton(*event)) {
        event->accept();
        return;
    }
    UniformRowView::mouseDoubleClickEvent(event);
}

QItemSelectionModel::SelectionFlags FileListBox::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command =
        UniformRowView::selectionCommand(index, event);
    // Ctrl+click and Ctrl+Space would toggle the selected entry off and leave
    // the shown file unselected; they select like a plain click instead.
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        if (!index.isValid() || selectionModel()->isSelected(index))
            return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect;
    }
    return command;
}

void FileListBox::rowsAboutToBeRemoved(const QModelIndex&, int, int) {}

void FileListBox::keyPressEvent(QKeyEvent* event) {
    const int before = listIndex();
    UniformRowView::keyPressEvent(event);
    if (listIndex() >= 0 && listIndex() != before) raiseClick();
}

}  // namespace platform
