#pragma once

namespace platform {

// Makes the application's style the one Qt chose with one change: the few
// standard pictures every window shows at once (the menu bar's overflow
// arrow, the folder list's folders) are read from the style's own PNG
// pictures as PNG, where the style would have Qt guess their format, which
// loads and asks every image-format plugin installed: a good part of the
// window's start. Icons of the user's icon theme are kept. Once per process;
// before the first window.
void UseQuickStartStyle();

}  // namespace platform
