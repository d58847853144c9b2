#pragma once

#include <QString>
#include <functional>
#include <tuple>

#include "platform/core/test_seam.h"

class QWidget;

namespace platform {

// Mouse pointer codes of the forms run time.
enum class MousePointer { Default = 0, Hourglass = 11 };

// The run-time services the program uses besides its windows.
void Beep();
// A modal message box with the given text and title and an OK button only.
void MessageBox(const QString& text, const QString& title, QWidget* owner = nullptr);
// The application-wide mouse pointer (hourglass over every window).
void SetScreenPointer(MousePointer pointer);
MousePointer ScreenPointer();
// One pass of the event loop: pending events are handled, then control returns.
void DoEvents();
// The same pass, with the user's input held back until the next full pass:
// windows keep painting while an operation waits, and nothing acts meanwhile.
void DoEventsExceptInput();

// What tests replace of these (through ScopedOverride): the user-facing
// effects, with recorders.
struct ServiceOverrides {
    std::function<void()> beep;
    std::function<void(const QString& text, const QString& title)> messageBox;
    // Replaces the event pass, so a test can feed the input a user gives
    // while a handler waits in it.
    std::function<void()> doEvents;

    static constexpr auto Members() {
        return std::tuple(&ServiceOverrides::beep, &ServiceOverrides::messageBox,
                          &ServiceOverrides::doEvents);
    }
};

}  // namespace platform
