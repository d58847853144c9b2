/*
 * Shows a model's children of the root index as equal-height rows, storing no position for any of
 * them. The vertical scroll bar holds the number of the top row, so a row's y is (row - bar value)
 * * rowHeight(), and hit testing, painting and selection invert or reuse that sum.
 * updateGeometries() derives the bar's range from the row count and the cached height, so the
 * cache has to be cleared before it runs whenever the height may change. Inserted and removed rows
 * both end in followRows(), which runs once the model already has its new count.
 */
#include "platform/forms/uniform_row_view.h"

#include <QCursor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/forms/accessible_rows.h"

namespace platform {

UniformRowView::UniformRowView(QWidget* parent) : QAbstractItemView(parent) {
    MakeRowsAccessible();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Whole rows, as a list box scrolls: the scroll bar counts the top row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

// Zero without a model, so callers that stop at zero rows never reach a null model().
int UniformRowView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// The height is cached on first use, 0 meaning not measured. An empty list answers 1 without
// caching it, so the first row to arrive is still measured, and callers can divide by the result.
int UniformRowView::rowHeight() const {
    if (rowHeight_ <= 0 && rowCount() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = model()->index(0, 0, rootIndex());
        rowHeight_ = std::max(1, itemDelegateForIndex(first)->sizeHint(option, first).height());
    }
    return std::max(1, rowHeight_);
}

QRect UniformRowView::rowsRect(int first, int last) const {
    // Computed in 64 bits because row times height can pass the range of int. With the bar at 5
    // and rows 20 high, rows 7 to 9 give top 40 and height 60.
    const std::int64_t top = (std::int64_t{first} - verticalScrollBar()->value()) * rowHeight();
    const std::int64_t height = std::int64_t{last - first + 1} * rowHeight();
    // Far outside the viewport a rectangle only needs to stay outside it.
    const auto clamp = [](std::int64_t value) {
        // A quarter of the int range each, so that QRect can add top and height without overflow.
        return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN / 4, INT_MAX / 4));
    };
    return QRect(0, clamp(top), viewport()->width(), clamp(height));
}

std::pair<int, int> UniformRowView::rowsIn(const QRect& area) const {
    const int rows = rowCount();
    if (rows == 0 || area.isEmpty()) return {0, -1};
    // With the bar at 5 and rows 20 high, y from 30 to 69 gives rows 6 to 8. The division is by
    // pixel, so a row showing only in part counts too.
    const auto rowAt = [&](int y) {
        return static_cast<int>(std::clamp<std::int64_t>(
            verticalScrollBar()->value() + std::int64_t{y} / rowHeight(), 0, rows - 1));
    };
    return {rowAt(std::max(0, area.top())), rowAt(area.bottom())};
}

QRect UniformRowView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex()) return {};
    return rowsRect(index.row(), index.row());
}

int UniformRowView::rowsInView() const { return std::max(1, viewport()->height() / rowHeight()); }

void UniformRowView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    QScrollBar& bar = *verticalScrollBar();
    const int row = index.row();
    int top = bar.value();
    switch (hint) {
        // Moves the least that shows the row whole: with top 10 and 5 rows in view, row 17 makes
        // the top 13, so 13 to 17 show.
        case EnsureVisible:
            if (row < top)
                top = row;
            else if (row >= top + rowsInView())
                top = row - rowsInView() + 1;
            break;
        case PositionAtTop:
            top = row;
            break;
        case PositionAtBottom:
            top = row - rowsInView() + 1;
            break;
        case PositionAtCenter:
            top = row - rowsInView() / 2;
            break;
    }
    bar.setValue(std::clamp(top, bar.minimum(), bar.maximum()));
}

QModelIndex UniformRowView::indexAt(const QPoint& point) const {
    // A negative y has to be turned away before the division, which truncates toward zero: -5 / 20
    // is 0 and would hit the top row.
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
    const std::int64_t row = verticalScrollBar()->value() + std::int64_t{point.y()} / rowHeight();
    if (row >= rowCount()) return {};
    return model()->index(static_cast<int>(row), 0, rootIndex());
}

void UniformRowView::setModel(QAbstractItemModel* model) {
    QAbstractItemView::setModel(model);
    if (model != nullptr)
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    // Taken from rowsRemoved, when rowCount() no longer includes the rows that
                    // went. Rows 3 to 5 going are passed on as -3.
                    followRows(first, -(last - first + 1));
                });
}

void UniformRowView::doItemsLayout() {
    updateGeometries();
    viewport()->update();
    QAbstractItemView::doItemsLayout();
}

void UniformRowView::reset() {
    // Cleared first, so that whatever asks for the height from here on measures the new first row.
    rowHeight_ = 0;
    QAbstractItemView::reset();
    updateGeometries();
    viewport()->update();
}

QModelIndex UniformRowView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    // With no current row, any movement key lands on the first row.
    if (!current.isValid()) return model()->index(0, 0, rootIndex());
    const int page = rowsInView();
    int row = current.row();
    switch (action) {
        case MoveUp:
        case MovePrevious:
            --row;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= page;
            break;
        case MovePageDown:
            row += page;
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

int UniformRowView::horizontalOffset() const { return 0; }

// The bar counts rows, while the base class expects this offset in pixels.
int UniformRowView::verticalOffset() const {
    return static_cast<int>(
        std::min<std::int64_t>(std::int64_t{verticalScrollBar()->value()} * rowHeight(), INT_MAX));
}

bool UniformRowView::isIndexHidden(const QModelIndex&) const { return false; }

void UniformRowView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    // Normalized because a drag upwards or leftwards gives a rectangle with negative size.
    const auto [first, last] = rowsIn(rect.normalized().intersected(viewport()->rect()));
    if (last < first) return;
    selectionModel()->select(
        QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())),
        command);
}

QRegion UniformRowView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection)
        if (range.isValid() && range.parent() == rootIndex())
            region += rowsRect(range.top(), range.bottom()).intersected(viewport()->rect());
    return region;
}

void UniformRowView::updateGeometries() {
    QScrollBar& bar = *verticalScrollBar();
    bar.setSingleStep(1);
    bar.setPageStep(rowsInView());
    // The largest top row is the one that puts the last row at the bottom: 100 rows with 12 in
    // view give 88. Shrinking the range can pull the bar's value down, which followRows() checks
    // for.
    bar.setRange(0, std::max(0, rowCount() - rowsInView()));
    QAbstractItemView::updateGeometries();
}

void UniformRowView::scrollContentsBy(int dx, int dy) {
    // dy arrives in bar units, that is rows: the bar going from 5 to 8 gives -3, or -60 pixels at
    // a height of 20.
    QAbstractItemView::scrollContentsBy(dx, dy * rowHeight());
}

void UniformRowView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const auto [first, last] = rowsIn(event->rect());
    if (last < first) return;
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    base.state &= ~QStyle::State_HasFocus;  // the current row's alone
    const bool focused = hasFocus() || viewport()->hasFocus();
    const QModelIndex current = currentIndex();
    const QModelIndex hovered = viewport()->underMouse()
                                    ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                    : QModelIndex();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        // A fresh copy for each row, so state flags set for one don't carry over to the next.
        QStyleOptionViewItem option = base;
        option.rect = visualRect(index);
        if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (focused && index == current) option.state |= QStyle::State_HasFocus;
        if (index == hovered) option.state |= QStyle::State_MouseOver;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void UniformRowView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Must precede updateGeometries(), which would otherwise size the page and range by the
        // old height.
        rowHeight_ = 0;
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

void UniformRowView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    AnnounceCurrentRow(*this);
}

void UniformRowView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    followRows(start, end - start + 1);
}

void UniformRowView::followRows(int start, int count) {
    QScrollBar& bar = *verticalScrollBar();
    // Read before updateGeometries(), which may change it. That call in turn must precede
    // setValue() below, as a bar still at its old maximum would cut off top + count after an
    // insertion.
    const int top = bar.value();
    const int moved = std::abs(count);
    updateGeometries();
    // A row inserted exactly at the top counts as within the view and becomes visible. A removal
    // is above only if its last row is: with top 10, losing rows 4 to 6 gives 7 <= 10, and the top
    // becomes 7.
    if (count > 0 ? start < top : start + moved <= top) {
        // All above the view: it stays on the rows it shows, which moved by
        // `count` places. The scroll area is not told, so no pixel moves.
        const QSignalBlocker unmoved(bar);
        bar.setValue(top + count);
        return;
    }
    const int height = viewport()->height();
    const std::int64_t changed = (std::int64_t{start} - top) * rowHeight();
    if (changed >= height) return;  // below the view
    if (start < top || bar.value() != top) {
        // Across the top edge, or the view moved as the list shrank.
        viewport()->update();
        return;
    }
    // The rows after the change move by `count` rows' height. Coming rows
    // are painted in the band the move opens; going ones leave a band at the
    // bottom for the rows that move into view.
    const std::int64_t band = std::int64_t{moved} * rowHeight();
    // With height 400, rows 20 high and the change 60 down, two new rows move everything from 60
    // down by 40. Two removed rows instead move everything from 100 up by 40, as the pixels from
    // 60 to 99 belong to the rows that went.
    const int from =
        static_cast<int>(std::min<std::int64_t>(changed + (count < 0 ? band : 0), height));
    viewport()->scroll(0, count * rowHeight(), QRect(0, from, viewport()->width(), height - from));
    if (count < 0) {
        // Never above the change itself: losing 18 such rows makes the band 360, and 400 - 360 =
        // 40 would repaint a row that stayed put, so 60 is used.
        const int bottom = static_cast<int>(std::max<std::int64_t>(changed, height - band));
        viewport()->update(QRect(0, bottom, viewport()->width(), height - bottom));
    }
}

}  // namespace platform
