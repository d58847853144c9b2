#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <functional>

#include "platform/forms/services.h"
#include "platform/forms/surface.h"

namespace platform {

enum class WindowState { Normal, Minimized, Maximized };

// A top-level window of the forms run time: a menu bar over a client area
// (the Surface) that holds the child controls. A window's Load runs once,
// before it is first shown; its Resize whenever the client area changes size
// and when the window is minimized.
class Form : public QMainWindow {
    Q_OBJECT
  public:
    explicit Form(QWidget* parent = nullptr);

    Surface& surface() { return *surface_; }
    const Surface& surface() const { return *surface_; }
    float clientHeight() const { return static_cast<float>(surface_->height()); }

    WindowState formWindowState() const;
    void setFormWindowState(WindowState state);
    void setMousePointer(MousePointer pointer);

    // Runs the Load handling (once) and shows the window.
    void loadAndShow();

    // A menu entry whose Click runs `onClick` through the event guard.
    QAction* addMenuItem(QMenu* menu, const QString& caption, std::function<void()> onClick,
                         const QKeySequence& shortcut = {});

    // Ends the program at once: the event loop stops, no further handler runs.
    static void EndProgram();

  protected:
    // The window's own handling of these events; none by default.
    virtual void Load() {}
    virtual void Resize() {}

    void changeEvent(QEvent* event) override;

  private:
    Surface* surface_;  // owned by the window as its central widget
    bool loaded_ = false;
};

}  // namespace platform
