#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/byte_path.h"

namespace platform {

// The names shown by a FileListBox: raw bytes for opening, text for display.
class FileNameModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    void setNames(std::vector<std::string> names);
    const std::string& name(int row) const { return names_[static_cast<size_t>(row)]; }
    const std::vector<std::string>& names() const { return names_; }
    int count() const { return static_cast<int>(names_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::vector<std::string> names_;
};

// File list: the regular files of one folder (symlinks to files included,
// hidden files not) that match the pattern's masks, in file-browser order.
// A user's selection (left mouse button or keyboard) raises onClick; selecting
// from code does not. Once a file is selected, no click or key empties the
// selection, and the right and middle buttons leave it alone, so the selected
// entry is always the file the window shows.
class FileListBox : public QListView {
    Q_OBJECT
  public:
    explicit FileListBox(QWidget* parent = nullptr);

    BytePath path() const { return path_; }
    // Setting the path or the pattern re-reads the folder and leaves nothing
    // selected. A folder that can't be read fails and changes nothing.
    void setPath(const BytePath& path);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    // Reads the folder again; nothing is selected afterwards.
    void refresh();
    // Reads the folder again after other programs changed it. The same names
    // change nothing and give false; otherwise the selection stays on its name
    // while that is still listed.
    bool readAgain();

    // Selected file name, empty when none.
    std::string fileName() const;
    int listIndex() const;
    void setListIndex(int index);
    int listCount() const { return model_.count(); }
    // The listed names in their order.
    const std::vector<std::string>& listedNames() const { return model_.names(); }
    // Grows with every reading of the folder: an entry index means another
    // file once the list was read again.
    int readCount() const { return readCount_; }
    // The name at entry `index` of the list.
    const std::string& entryName(int index) const { return model_.name(index); }
    // The entry listing `name`, -1 when none does.
    int indexOf(const std::string& name) const;

    // Lists the names in the order of `less` (a strict total order) instead
    // of file-browser order, from now on and in every reading of the folder;
    // empty restores file-browser order. The selection stays on its name.
    using Order = std::function<bool(const std::string& a, const std::string& b)>;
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

  private:
    std::vector<std::string> listing(const BytePath& path, const QString& pattern) const;
    void read(const BytePath& path, const QString& pattern);
    void arrange(std::vector<std::string>& names) const;
    // Shows `names` in place of the listed ones, the selection on its name.
    void replaceNames(std::vector<std::string> names);
    void raiseClick();

    FileNameModel model_;
    BytePath path_;
    QString pattern_ = QStringLiteral("*.*");
    int indexAfterPress_ = -1;
    int readCount_ = 0;
    Order order_;
};

}  // namespace platform
