#pragma once

#include <QColor>

namespace platform {

// A rectangle outline drawn on a window's surface beneath its child
// controls. The line is centred on the rectangle's edge, as the classic
// shape control draws a wide line.
struct Shape {
    bool visible = false;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    int lineWidth = 1;
    QColor color;  // invalid: the window-text colour
};

}  // namespace platform
