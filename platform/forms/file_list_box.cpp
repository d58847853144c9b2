#include "platform/forms/file_list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "platform/core/failure.h"
#include "platform/forms/event_guard.h"
#include "platform/fs/folder_listing.h"

namespace platform {

void FileNameModel::setNames(std::vector<std::string> names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int FileNameModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant FileNameModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count()) return {};
    // Made on demand: a view asks only for the rows it paints.
    return DisplayText(name(index.row()));
}

FileListBox::FileListBox(QWidget* parent) : QListView(parent), model_(this) {
    // With uniform sizes the view lays out a 100,000-name folder without
    // measuring every row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(&model_);
}

std::vector<std::string> FileListBox::listing(const BytePath& path, const QString& pattern) const {
    const FileMasks masks(FromDisplayText(pattern));
    std::vector<std::string> names = ReadFolderEntries(path, EntryKind::RegularFile, &masks);
    arrange(names);
    return names;
}

void FileListBox::arrange(std::vector<std::string>& names) const {
    if (order_)
        std::sort(names.begin(), names.end(), order_);
    else
        SortNaturally(names);
}

void FileListBox::replaceNames(std::vector<std::string> names) {
    const std::string selected = fileName();
    model_.setNames(std::move(names));
    if (const int index = indexOf(selected); !selected.empty() && index >= 0) setListIndex(index);
}

void FileListBox::setOrder(Order less) {
    order_ = std::move(less);
    reorder();
}

void FileListBox::reorder() {
    std::vector<std::string> names = model_.names();
    arrange(names);
    if (names != model_.names()) replaceNames(std::move(names));
}

void FileListBox::read(const BytePath& path, const QString& pattern) {
    model_.setNames(listing(path, pattern));
    path_ = path;
    pattern_ = pattern;
    ++readCount_;
}

void FileListBox::setPath(const BytePath& path) { read(NormalizePath(path), pattern_); }

void FileListBox::setPattern(const QString& pattern) {
    if (path_.empty()) {
        pattern_ = pattern;
        return;
    }
    read(path_, pattern);
}

void FileListBox::refresh() {
    if (!path_.empty()) read(path_, pattern_);
}

bool FileListBox::readAgain() {
    if (path_.empty()) return false;
    std::vector<std::string> names = listing(path_, pattern_);
    if (names == model_.names()) return false;
    replaceNames(std::move(names));
    ++readCount_;
    return true;
}

std::string FileListBox::fileName() const {
    const int index = listIndex();
    return index >= 0 ? model_.name(index) : std::string();
}

int FileListBox::listIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

int FileListBox::indexOf(const std::string& name) const {
    for (int row = 0; row < model_.count(); ++row)
        if (model_.name(row) == name) return row;
    return -1;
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
    QListView::focusInEvent(event);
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
    QListView::mousePressEvent(event);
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
    QListView::mouseReleaseEvent(event);
    // Dragging with the button held moves the selection too.
    if (listIndex() >= 0 && listIndex() != indexAfterPress_) raiseClick();
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!IsSelectingButton(*event)) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

QItemSelectionModel::SelectionFlags FileListBox::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // Ctrl+click and Ctrl+Space would toggle the selected entry off and leave
    // the shown file unselected; they select like a plain click instead.
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        if (!index.isValid() || selectionModel()->isSelected(index))
            return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect;
    }
    return command;
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
    const int before = listIndex();
    QListView::keyPressEvent(event);
    if (listIndex() >= 0 && listIndex() != before) raiseClick();
}

}  // namespace platform
