/*
 * Derives a window's frame metrics by subtracting its client rectangle from its frame rectangle,
 * measures the menu bar, and turns the screen's logical DPI into twips per pixel.
 */
#include "platform/WindowMetrics.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

namespace tarnwick {

FrameMargins FrameMarginsOf(const QRect& frame, const QRect& client) {
    FrameMargins m;
    int left = client.left() - frame.left();
    int right = frame.right() - client.right();
    int top = client.top() - frame.top();
    int bottom = frame.bottom() - client.bottom();
    // A negative side means the frame does not enclose the client, and all three values stay 0.
    if (left < 0 || right < 0 || top < 0 || bottom < 0) return m;
    // The integer average of the two sides: 8 and 9 give 8.
    m.xBorder = (left + right) / 2;
    m.yBorder = bottom;
    // The top holds both the border and the caption: a top of 31 over a bottom of 4 gives a
    // caption of 27.
    m.captionHeight = top > bottom ? top - bottom : 0;
    return m;
}

FrameMargins FrameMarginsOf(const QWidget& window) {
    if (!window.isWindow()) return {};
    return FrameMarginsOf(window.frameGeometry(), window.geometry());
}

int MenuBarHeight(const QMenuBar* bar, int windowWidth) {
    if (bar == nullptr || bar->isNativeMenuBar()) return 0;
    // Only an explicitly hidden bar counts as absent; a bar that has not yet been shown still
    // gives its height.
    if (bar->isHidden() && bar->testAttribute(Qt::WA_WState_ExplicitShowHide)) return 0;
    if (bar->hasHeightForWidth()) return bar->heightForWidth(windowWidth);
    return bar->sizeHint().height();
}

namespace {
double LogicalDpi(const QWidget& widget, bool across) {
    const QScreen* screen = widget.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    double dpi =
        screen ? (across ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    // 96 stands in when there is no screen or it reports no positive DPI, which gives 1440 / 96 =
    // 15 twips per pixel.
    return dpi > 0 ? dpi : 96.0;
}
}  // namespace

double TwipsPerPixelX(const QWidget& widget) {
    return 1440.0 / LogicalDpi(widget, true);
}
double TwipsPerPixelY(const QWidget& widget) {
    return 1440.0 / LogicalDpi(widget, false);
}

}  // namespace tarnwick
