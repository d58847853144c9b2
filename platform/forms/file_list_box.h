#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/forms/file_name_model.h"
#include "platform/forms/uniform_row_view.h"
#include "platform/fs/folder_listing.h"

namespace platform {

// File list: the regular files of one folder (symlinks to files included,
// hidden files not) that match the pattern's masks, in file-browser order.
// A user's selection (left mouse button or keyboard) raises onClick; selecting
// from code does not. Once a file is selected, no click or key empties the
// selection, and the right and middle buttons leave it alone, so the selected
// entry is always the file the window shows.
class FileListBox : public UniformRowView {
    Q_OBJECT
  public:
    explicit FileListBox(QWidget* parent = nullptr);

    BytePath path() const { return path_; }
    // Setting the path or the pattern reads the folder and leaves nothing
    // selected. A folder that can't be read fails and changes nothing. The
    // directory list reads a folder once for both lists: its reading
    // (unmasked, in any order) may be given instead.
    void setPath(const BytePath& path, std::optional<FolderEntries> read = std::nullopt);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    // Reads the folder again; nothing is selected afterwards.
    void refresh();
    // The folder's modification time when the list was last read whole.
    const timespec& modifiedWhenRead() const { return modifiedWhenRead_; }

    // Following other programs' changes without reading the whole folder
    // again; the selection stays on its name while that is still listed.
    // Each of `entries` is listed when it is a file the masks take, and no
    // longer listed otherwise.
    void update(const std::vector<EntryNow>& entries);
    // Lists the folder's files as read afresh, in NaturalLess's order with
    // the masks not applied yet.
    void relist(NameList files);

    // Selected file name, empty when none.
    std::string fileName() const;
    int listIndex() const;
    void setListIndex(int index);
    int listCount() const { return model_.count(); }
    // The listed names in their order.
    const NameList& listedNames() const { return model_.names(); }
    // Grows whenever the listed names change: an entry index may mean
    // another file once it grew.
    int changeCount() const { return changeCount_; }
    // The name at entry `index` of the list.
    std::string entryName(int index) const { return std::string(model_.name(index)); }
    // The entry listing `name`, -1 when none does.
    int indexOf(std::string_view name) const { return model_.indexOf(name); }
    // The entry where `name` stands, or would stand were it listed.
    int placeOf(std::string_view name) const { return model_.placeOf(name); }

    // Lists the names in the order of `less` (a strict total order) instead
    // of file-browser order, from now on, in every reading of the folder and
    // for every name that comes; empty restores file-browser order. The
    // selection stays on its name.
    using Order = FileNameModel::Order;
    void setOrder(Order less);
    // Arranges the entries again after what the order compares changed; the
    // selection stays on its name.
    void reorder();

    std::function<void()> onClick;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
    // Qt's view selects a neighbour in place of a selected row removed; here
    // the selection goes with its file, and what follows the folder decides
    // which one is shown next.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

  private:
    // Lists the files of `read`, of `path`, which `masks` (of `pattern`) took.
    void showFiles(const BytePath& path, const QString& pattern, FileMasks masks,
                   FolderEntries read);
    // Selects `name` again after a change took the selection off it, when listed.
    void keepSelectionOn(const std::string& name);
    void raiseClick();

    FileNameModel model_;
    BytePath path_;
    QString pattern_ = QStringLiteral("*.*");
    FileMasks masks_{"*.*"};
    int indexAfterPress_ = -1;
    int changeCount_ = 0;
    timespec modifiedWhenRead_{};
};

}  // namespace platform
