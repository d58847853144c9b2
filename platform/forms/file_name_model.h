#pragma once

#include <QAbstractListModel>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/fs/name_list.h"

namespace platform {

// The names a FileListBox lists, in NaturalLess's order or in one its owner
// gives: raw bytes for opening, display text made only for the rows a view
// paints.
class FileNameModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // A strict total order over names; empty for NaturalLess's.
    using Order = std::function<bool(std::string_view a, std::string_view b)>;

    int count() const { return static_cast<int>(names_.size()); }
    std::string_view name(int row) const { return names_[static_cast<size_t>(row)]; }
    const NameList& names() const { return names_; }
    // The row listing `name`, -1 when none does.
    int indexOf(std::string_view name) const;
    // The row where `name` stands, or would stand if it were listed.
    int placeOf(std::string_view name) const;

    // Puts `names` in the model's order. Names in NaturalLess's order are in
    // it already when the model has no order of its own.
    void putInOrder(NameList& names) const;
    // Lists `names`, in the model's order, instead (a model reset).
    void setNames(NameList names);
    // Lists the names in `less`'s order from now on; rearrange() puts those
    // listed already in it.
    void setOrder(Order less);
    // Arranges the names again after what the order compares changed (a
    // model reset when any moved). True when any moved.
    bool rearrange();
    // Lists the names of `come` and no longer those of `gone`, both in any
    // order; a name already listed, or not listed at all, changes nothing.
    // A few names come and go row by row; many at once rebuild the list in
    // one pass, which resets the model. True when anything changed.
    bool change(const std::vector<std::string_view>& gone, std::vector<std::string_view> come);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Type-ahead asks for the first name from a row on that starts with the
    // text typed: plain ASCII text is compared with the bytes of each name,
    // which keeps it instant in a million names; other text is left to Qt's
    // search through the display text of every row.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

  private:
    bool less(std::string_view a, std::string_view b) const;

    NameList names_;
    Order less_;
};

}  // namespace platform
