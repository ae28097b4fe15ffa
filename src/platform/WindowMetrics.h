// The window-system metrics the main window's layout uses, read from a real window: frame
// border widths and caption height from the difference between the frame and the client
// geometry (0 where the window has no decoration yet or the platform draws none), the menu
// height from the window's own menu bar. Also the twips-per-pixel conversion of the screen.
#pragma once

#include <QRect>

class QWidget;
class QMenuBar;

namespace tarnwick {

struct FrameMargins {
    int xBorder = 0;        // left and right frame width
    int yBorder = 0;        // bottom frame height (the top one is this plus the caption)
    int captionHeight = 0;  // caption bar height
};

// Splits the difference between a window's frame rectangle and its client rectangle into
// border and caption; a frame that does not enclose the client gives zeros.
FrameMargins FrameMarginsOf(const QRect& frame, const QRect& client);
FrameMargins FrameMarginsOf(const QWidget& window);

// The height the menu bar takes in its window at the window's present width (0 if none).
int MenuBarHeight(const QMenuBar* bar, int windowWidth);

// Twips per pixel of the screen that holds the widget (1440 / logical dots per inch), across
// and down.
double TwipsPerPixelX(const QWidget& widget);
double TwipsPerPixelY(const QWidget& widget);

}  // namespace tarnwick
