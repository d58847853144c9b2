#pragma once

#include <QAbstractItemView>
#include <utility>

namespace platform {

// A one-column list whose rows all have the height of the first: laid out,
// scrolled and hit by arithmetic, so a million rows cost nothing to lay out
// again when one comes or goes (QListView walks every row each time, a
// quarter of a second at that size), and rows that come or go above the view
// leave it on the rows it shows. Assistive technology reads it as a list of
// its rows. Rows are as wide as the view; a name
// too long for it is shortened in the middle, where its start and its
// suffix stay readable. Single selection.
class UniformRowView : public QAbstractItemView {
    Q_OBJECT
  public:
    explicit UniformRowView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    void reset() override;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    int rowCount() const;
    // Measured on the first row, again after a reset or a change of font or style.
    int rowHeight() const;
    // The rows the viewport shows whole, at least one.
    int rowsInView() const;
    // The rows [first, last] that `area` of the viewport shows; last < first for none.
    std::pair<int, int> rowsIn(const QRect& area) const;
    // The viewport rectangle of rows [first, last].
    QRect rowsRect(int first, int last) const;
    // `count` rows came (went, when negative) at `start`. The view stays on
    // the rows it shows when the change lies above it; within it, the rows
    // after the change are moved, not painted again, so a change costs the
    // same whatever the list and the view hold.
    void followRows(int start, int count);

    mutable int rowHeight_ = 0;
};

}  // namespace platform
