/*
 * Presents an item view to assistive technology as a list with one child per row under the view's
 * root index. Qt hands objects to RowListFactory, and the list interface that returns makes row
 * interfaces on demand, registers them with Qt and keeps their ids by row number. A row copies
 * nothing from the model: text, place and state are looked up when asked for. AnnounceCurrentRow
 * names the focused child by that same row number.
 */
#include "platform/forms/accessible_rows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <map>

namespace platform {
namespace {

// One row: named by its text, selected and focused as the view has it.
class AccessibleRow final : public QAccessibleInterface {
  public:
    AccessibleRow(QAbstractItemView* view, const QModelIndex& index) : view_(view), index_(index) {}

    // Turns false once the view is destroyed or the model drops the row. The methods that use
    // view_ don't check it themselves, so this must hold before they are called.
    bool isValid() const override { return view_ && index_.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? index_.data(Qt::DisplayRole).toString() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    // visualRect answers in viewport coordinates, while accessibility clients work in screen
    // coordinates.
    QRect rect() const override {
        const QRect place = view_->visualRect(index_);
        return QRect(view_->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = state.focusable = true;
        state.selected = view_->selectionModel()->isSelected(index_);
        state.focused = view_->hasFocus() && view_->currentIndex() == QModelIndex(index_);
        // A row scrolled out of sight still exists as a child, so it is reported as invisible
        // rather than left out.
        state.invisible = !view_->viewport()->rect().intersects(view_->visualRect(index_));
        return state;
    }
    int row() const { return index_.row(); }

  private:
    QPointer<QAbstractItemView> view_;
    // Follows its row as others come and go: after an insertion above, row 2 reports itself as row
    // 3.
    QPersistentModelIndex index_;
};

// The view: a list of its rows, each made when first asked for.
class AccessibleRowList final : public QAccessibleWidget {
  public:
    explicit AccessibleRowList(QAbstractItemView* view)
        : QAccessibleWidget(view, QAccessible::List) {}
    ~AccessibleRowList() override {
        // Rows have no QObject whose destruction would make Qt drop them, so the list must delete
        // them itself.
        for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface* child(int row) const override {
        if (row < 0 || row >= childCount()) return nullptr;
        // A row made before the list changed may now stand elsewhere.
        if (const auto kept = rows_.find(row); kept != rows_.end()) {
            auto* made =
                static_cast<AccessibleRow*>(QAccessible::accessibleInterface(kept->second));
            // If a row was inserted above row 2, the interface kept under 2 now says 3; it is
            // deleted and a fresh one made for the row that stands at 2. The static_cast holds
            // because rows_ gets ids of AccessibleRow objects only.
            if (made != nullptr && made->isValid() && made->row() == row) return made;
            QAccessible::deleteAccessibleInterface(kept->second);
            rows_.erase(kept);
        }
        auto* made = new AccessibleRow(view(), view()->model()->index(row, 0, view()->rootIndex()));
        // Registration gives the interface to Qt, so the id is kept instead of an owning pointer.
        rows_[row] = QAccessible::registerAccessibleInterface(made);
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const AccessibleRow*>(child);
        return row != nullptr && row->isValid() ? row->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        return current.isValid() ? child(current.row()) : nullptr;
    }

  private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    // Mutable because child(), const in Qt's interface, fills it and drops outdated entries.
    mutable std::map<int, QAccessible::Id> rows_;
};

QAccessibleInterface* RowListFactory(const QString& className, QObject* object) {
    // A null return lets Qt go on to its other ways of finding an interface.
    if (className != QLatin1String("platform::UniformRowView")) return nullptr;
    auto* view = qobject_cast<QAbstractItemView*>(object);
    return view != nullptr ? new AccessibleRowList(view) : nullptr;
}

}  // namespace

void MakeRowsAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(RowListFactory);
        return true;
    }();
    static_cast<void>(installed);
}

void AnnounceCurrentRow(QAbstractItemView& view) {
    // Without assistive technology listening, this ends before any event is built.
    if (!QAccessible::isActive() || !view.currentIndex().isValid() || !view.hasFocus()) return;
    QAccessibleEvent focus(&view, QAccessible::Focus);
    focus.setChild(view.currentIndex().row());
    QAccessible::updateAccessibility(&focus);
}

}  // namespace platform
