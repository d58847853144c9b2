#pragma once

#include <QWidget>
#include <functional>

namespace bench {

// Makes the first paint event of any widget of this process end it once the
// widget has painted, after one byte to the descriptor named by MOSAIVO_FIRST_PAINT_FD: the parent
// times start-up up to there. With MOSAIVO_FIRST_PAINT_STAY set the process
// runs on after the byte instead, for the parent to see what it holds once
// shown. Call after QApplication exists.
void ExitAtFirstPaint();

// The same at the first paint of `widget` once `ready` holds (the picture it
// shows has arrived, say).
void ExitAtFirstPaintOf(const QWidget* widget, std::function<bool()> ready);

}  // namespace bench
