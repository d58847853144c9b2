#pragma once

class QWidget;

namespace about {

// The Info command of the main window: builds the About dialog afresh, runs
// its load handling and shows it modally over `owner`; it is destroyed when
// closed, so each opening loads it again.
void ShowAboutDialog(QWidget* owner);

}  // namespace about
