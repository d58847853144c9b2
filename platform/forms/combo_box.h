#pragma once

#include <functional>

#include "platform/forms/focus_wheel_combo_box.h"

namespace platform {

// Drop-down combo with an edit field. Choosing an entry, by the user or by
// setting the index from code, raises onClick; typing in the edit field
// raises nothing and selects nothing.
class ComboBox : public FocusWheelComboBox {
    Q_OBJECT
  public:
    explicit ComboBox(const QString& designText, QWidget* parent = nullptr);

    void addEntry(const QString& label) { addItem(label); }
    QString entry(int index) const { return itemText(index); }
    int listIndex() const { return listIndex_; }
    // Raises onClick, nested; its failures reach the caller.
    void setListIndex(int index);

    std::function<void()> onClick;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int listIndex_ = -1;
};

}  // namespace platform
