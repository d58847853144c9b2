#pragma once

#include <QComboBox>

namespace platform {

// A closed combo box that reacts to the mouse wheel only while it has the
// keyboard focus, as classic combos do: a wheel turned on the way across the
// window must not switch the drive or the file type.
class FocusWheelComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit FocusWheelComboBox(QWidget* parent = nullptr);

  protected:
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace platform
