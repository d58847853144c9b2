#pragma once

class QAbstractItemView;

namespace platform {

// Screen readers and other assistive technology see a UniformRowView as a
// list whose children are its rows, named by their text, as Qt shows them a
// QListView (it does so for no other view). Made known to Qt once, by the
// first such view.
void MakeRowsAccessible();

// Tells assistive technology that `view`'s current row is the focused one.
void AnnounceCurrentRow(QAbstractItemView& view);

}  // namespace platform
