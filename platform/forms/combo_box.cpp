#include "platform/forms/combo_box.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "platform/forms/event_guard.h"

namespace platform {

ComboBox::ComboBox(const QString& designText, QWidget* parent) : FocusWheelComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Typed text must not pick an entry: no completion, and Enter in the
    // edit field is kept from the combo.
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    setEditText(designText);
    connect(this, &QComboBox::activated, this, [this](int index) {
        Guarded(tr("Choosing the file type"), [&] { setListIndex(index); });
    });
}

void ComboBox::setListIndex(int index) {
    {
        QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
    listIndex_ = currentIndex();
    // Long labels show from their start, not scrolled to the end.
    lineEdit()->setCursorPosition(0);
    if (onClick) onClick();
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace platform
