#include "platform/forms/focus_wheel_combo_box.h"

#include <QWheelEvent>

namespace platform {

FocusWheelComboBox::FocusWheelComboBox(QWidget* parent) : QComboBox(parent) {
    // Qt's default focus policy for combos takes the focus on a wheel turn.
    setFocusPolicy(Qt::StrongFocus);
}

void FocusWheelComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

}  // namespace platform
