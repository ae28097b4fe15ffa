/*
 * Shows one detector view as a small tool window that keeps a persistent picture of its inner
 * area. All drawing members (Cls, Print, Line, Outline) write into that picture, and paintEvent
 * only copies the exposed part of it to the screen. Placement works in twips: stored outer sizes
 * are turned into inner pixel sizes by subtracting the frame margins. Those margins are shared
 * through DetectorViews, so a view whose own frame is not yet known borrows the last margins any
 * view noted. Activation hands the focus back to the owner window with timed retries, and closing
 * saves the position and removes the view from DetectorViews.
 */
#include "views/frmFrame.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/AppError.h"
#include "platform/MessageBoxes.h"
#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"
#include "platform/WindowMetrics.h"
#include "views/DetectorViews.h"
#include "views/ViewColours.h"
#include "views/ViewTexts.h"

namespace tarnwick {

namespace {

// Initial position and size, in twips.
constexpr double kInitialLeft = 60;
constexpr double kInitialTop = 300;
constexpr double kInitialWidth = 3420;
constexpr double kInitialHeight = 2790;

constexpr QRgb kOpaqueBlack = 0xFF000000u;
// How often and how long a view keeps handing the focus back to the main window.
constexpr int kHandBackRetryMs = 200;
constexpr int kHandBackRetries = 10;

// Twips to whole pixels, halves to even, kept within a sane window coordinate range.
int ToPixels(double twips, double twipsPerPixel) {
    // Example: 300 twips at 15 twips per pixel gives 20 pixels, and 22.5 pixels rounds to 22. An
    // infinite result maps to the bound of its sign.
    const double px = RoundHalfEven(twips / twipsPerPixel);
    if (!std::isfinite(px)) return px > 0 ? 1000000 : -1000000;
    return static_cast<int>(std::clamp(px, -1000000.0, 1000000.0));
}

// Rounds half to even before formatting, so 2.5 is stored as "2" and 3.5 as "4".
QString TwipsText(double twips) {
    return CanonicalIntegerText(static_cast<std::int64_t>(RoundHalfEven(twips)));
}

}  // namespace

frmFrame::frmFrame(DetectorViews& views, QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Tag(QStringLiteral("Frame")),
      views_(views),
      owner_(owner) {
    // The widget deletes itself once closeEvent has accepted the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // With an opaque paint event, paintEvent has to cover every exposed pixel, which is why it
    // fills whatever the picture does not reach.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setWindowTitle(tr("Окно датчика"));
    // The window is placed before CoverInnerArea runs, so the first picture is created at the
    // initial inner size.
    PlaceTwips(kInitialLeft, kInitialTop, kInitialWidth, kInitialHeight);
    CoverInnerArea();
    // A single-shot timer, restarted by HandFocusBack for each retry, so the retries stop once it
    // is no longer started.
    handBack_.setSingleShot(true);
    handBack_.setInterval(kHandBackRetryMs);
    connect(&handBack_, &QTimer::timeout, this, &frmFrame::HandFocusBack);
}

frmFrame::~frmFrame() = default;

// ---------------------------------------------------------------------------------------------
// Metrics and placement

frmFrame::Margins frmFrame::FrameMetrics() const {
    // The window's own margins win as soon as the window system reports any frame at all.
    const FrameMargins own = FrameMarginsOf(*this);
    if (own.xBorder != 0 || own.yBorder != 0 || own.captionHeight != 0) {
        return {own.xBorder, own.yBorder, own.captionHeight};
    }
    // A view that is hidden or not yet framed borrows the margins that some view noted last.
    return {views_.frameX_, views_.frameY_, views_.caption_};
}

void frmFrame::NoteFrameMetrics() {
    if (!isVisible()) return;
    const FrameMargins own = FrameMarginsOf(*this);
    // An all-zero report means no frame is known yet, so the shared values are left unchanged.
    if (own.xBorder == 0 && own.yBorder == 0 && own.captionHeight == 0) return;
    views_.frameX_ = own.xBorder;
    views_.frameY_ = own.yBorder;
    views_.caption_ = own.captionHeight;
    // A view sized by SetSizePosition under different margins is placed again from the same w and
    // h, so its inner area matches the request. The new PlaceTwips records the now-known margins,
    // so this happens only once per change.
    if (sized_ && !(placedWith_ == Margins{own.xBorder, own.yBorder, own.captionHeight})) {
        SetSizePosition(sizedW_, sizedH_);
    }
}

int frmFrame::XBorder() const {
    return FrameMetrics().x;
}
int frmFrame::YBorder() const {
    return FrameMetrics().y;
}
int frmFrame::CaptionHeight() const {
    return FrameMetrics().caption;
}

QRect frmFrame::ScreenRect() const {
    // Tries the owner's screen, then the view's own, then the primary screen; with no screen at
    // all it uses a fixed 1024x768 rectangle.
    const QScreen* scr = owner_ ? owner_->screen() : screen();
    if (scr == nullptr) scr = QGuiApplication::primaryScreen();
    return scr ? scr->geometry() : QRect(0, 0, 1024, 768);
}

double frmFrame::LeftTwips() const {
    // Positions are measured from the screen's top-left corner, not from the virtual desktop
    // origin.
    return (pos().x() - ScreenRect().left()) * TwipsPerPixelX(*this);
}
double frmFrame::TopTwips() const {
    return (pos().y() - ScreenRect().top()) * TwipsPerPixelY(*this);
}
double frmFrame::WidthTwips() const {
    // Adds both side borders to the inner width. Example: 220 inner pixels with 4-pixel borders at
    // 15 twips per pixel gives (220 + 8) × 15 = 3420 twips.
    return (width() + 2 * XBorder()) * TwipsPerPixelX(*this);
}
double frmFrame::HeightTwips() const {
    return (height() + CaptionHeight() + 2 * YBorder()) * TwipsPerPixelY(*this);
}

void frmFrame::PlaceTwips(double left, double top, double width, double height) {
    const double tppX = TwipsPerPixelX(*this);
    const double tppY = TwipsPerPixelY(*this);
    const QRect scr = ScreenRect();
    const Margins m = FrameMetrics();
    // Recorded so that NoteFrameMetrics can tell whether this placement used the frame that later
    // shows.
    placedWith_ = m;
    move(scr.left() + ToPixels(left, tppX), scr.top() + ToPixels(top, tppY));
    // Turns the outer twips back into an inner size. Example: 3420 twips at 15 gives 228 pixels,
    // minus 2 × 4 of border leaves 220. Each dimension is kept at least 1 pixel.
    resize(std::max(1, ToPixels(width, tppX) - 2 * m.x),
           std::max(1, ToPixels(height, tppY) - m.caption - 2 * m.y));
}

void frmFrame::SetSizePosition(std::int16_t w, std::int16_t h) {
    sized_ = true;
    sizedW_ = w;
    sizedH_ = h;
    const double tppX = TwipsPerPixelX(*this);
    const double tppY = TwipsPerPixelY(*this);
    const QRect scr = ScreenRect();
    const double screenWidth = scr.width() * tppX;
    const double screenHeight = scr.height() * tppY;
    // A stored number, or `current` when the key is absent.
    auto stored = [&](const QString& key, double current) {
        // The current value is passed as text with 17 significant digits, so an absent key returns
        // it without change.
        return LeadingNumber(
            views_.Settings().GetSetting(kAppTitle, Tag, key, QString::number(current, 'g', 17)));
    };

    double left = stored(QStringLiteral("left"), LeftTwips());
    double top = stored(QStringLiteral("top"), TopTwips());
    double width = 0;
    // A nonzero w fixes the outer width. Otherwise the stored width is used, cut at the screen's
    // right edge. Example: with a screen of 15360 twips, left 12000 and a stored width of 5000,
    // the width becomes 3360. A left at or past the edge moves the window to 0 with the full
    // screen width.
    if (w != 0) {
        width = tppX * (w + 2 * XBorder());
    } else {
        width = stored(QStringLiteral("width"), screenWidth - left);
        if (left + width > screenWidth) {
            if (screenWidth > left) {
                width = screenWidth - left;
            } else {
                left = 0;
                width = screenWidth;
            }
        }
    }
    // The height is always derived from h; no stored height is read, and Form_Unload saves none.
    const double height = tppY * (h + CaptionHeight() + 2 * YBorder());
    // Only a window lying wholly beyond the right or bottom edge is brought back.
    if (left > screenWidth) left = width > screenWidth ? 0 : screenWidth - width;
    if (top > screenHeight) top = height > screenHeight ? 0 : screenHeight - height;
    PlaceTwips(left, top, width, height);
}

// ---------------------------------------------------------------------------------------------
// Events

void frmFrame::Form_Unload(std::int16_t& cancel) {
    cancel = 0;
    // Skipping a minimised or maximised window leaves the last normal placement in the store.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) return;
    SettingsStore& s = views_.Settings();
    // The three values are committed together.
    SettingsBatch batch(s);
    s.SaveSetting(kAppTitle, Tag, QStringLiteral("left"), TwipsText(LeftTwips()));
    s.SaveSetting(kAppTitle, Tag, QStringLiteral("top"), TwipsText(TopTwips()));
    s.SaveSetting(kAppTitle, Tag, QStringLiteral("width"), TwipsText(WidthTwips()));
    batch.Commit();
}

void frmFrame::Form_GotFocus() {
    // After the activation has been handled: taking it back from inside its own event would
    // race the window system's focus change.
    handBackTries_ = 0;
    // The activation is posted to the event loop with the owner as context object, so Qt drops it
    // if the owner is destroyed first.
    QTimer::singleShot(0, owner_, [owner = owner_] {
        if (owner) owner->activateWindow();
    });
    // From here on HandFocusBack checks every 200 ms whether the owner got the focus.
    handBack_.start();
}

void frmFrame::HandFocusBack() {
    // The request goes out with the newest server time the program has seen by now, which is
    // no older than the click's.
    if (!owner_ || !isActiveWindow() || owner_->isActiveWindow()) return;
    // Gives up after kHandBackRetries retries, about two seconds at 200 ms each.
    if (++handBackTries_ > kHandBackRetries) return;
    owner_->activateWindow();
    handBack_.start();
}

void frmFrame::Form_Resize() {
    // Only the view tagged "FrameForm4" reacts to resizes.
    if (Tag == QStringLiteral("FrameForm4")) views_.DrawThresholdLines();
}

void frmFrame::Form_MouseMove(int /*button*/, int /*shift*/, float x, float y) {
    if (Tag != QStringLiteral("FrameForm4")) return;
    // Each move writes the read-out at the top-left corner again, drawing over the previous one.
    CurrentX = 0;
    CurrentY = 0;
    // The pixel under the pointer is sampled with floored coordinates; the exact fractional
    // position is passed along as well.
    const ChartReadOut r =
        ReadOutAt(Point(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))), x, y,
                  views_.Locale());
    // The value line is printed in the sampled colour and the sample line in white, and ForeColor
    // stays white afterwards.
    ForeColor = r.colour;
    Print(r.valueLine);
    ForeColor = kWhite;
    Print(r.sampleLine);
    Refresh();
}

bool frmFrame::event(QEvent* e) {
    // The base class handles the event first, and its result is returned unchanged whatever is
    // done here.
    const bool handled = QWidget::event(e);
    switch (e->type()) {
        case QEvent::WindowActivate:
            Form_GotFocus();
            break;
        case QEvent::MouseButtonRelease:
            // A window manager may refuse the hand-back made on activation when it carries
            // an older time than the click that activated the view; the click's own time
            // is newer.
            if (isActiveWindow()) Form_GotFocus();
            break;
        case QEvent::Move:
        case QEvent::Show:
            // The frame margins are reported only once the window is shown or moved by the window
            // system, so both events check them.
            NoteFrameMetrics();
            break;
        default:
            break;
    }
    return handled;
}

void frmFrame::closeEvent(QCloseEvent* e) {
    // An error from saving is shown, but the close still goes ahead and the view is always
    // forgotten.
    std::int16_t cancel = 0;
    try {
        Form_Unload(cancel);
    } catch (const AppError& error) {
        views_.Messages().show(QString::fromStdString(error.description()), kAppTitle,
                               MsgIcon::Critical, MsgButtons::Ok);
    }
    e->accept();
    views_.Forget(this);
}

void frmFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The margins are noted and the picture is grown before Form_Resize, so the threshold lines
    // are drawn onto a picture that covers the new size.
    NoteFrameMetrics();
    CoverInnerArea();
    Form_Resize();
}

void frmFrame::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRect area = e->rect();
    // Only the exposed rectangle is copied, at the same coordinates, because the picture's pixels
    // map one to one onto the inner area.
    p.drawImage(area.topLeft(), picture_, area);
    // The picture covers the inner area once the window has had its resize event.
    for (const QRect& outside : QRegion(area).subtracted(picture_.rect())) {
        p.fillRect(outside, Qt::black);
    }
}

void frmFrame::mouseMoveEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    Form_MouseMove(static_cast<int>(e->buttons()), static_cast<int>(e->modifiers()),
                   static_cast<float>(at.x()), static_cast<float>(at.y()));
}

// ---------------------------------------------------------------------------------------------
// Drawing

void frmFrame::CoverInnerArea() {
    // The picture only grows. Example: a 220x160 picture in a window resized to 200x180 becomes
    // 220x180, with the old pixels kept at the top left and the new strip black.
    const int w = std::max(picture_.width(), width());
    const int h = std::max(picture_.height(), height());
    if (w == picture_.width() && h == picture_.height()) return;
    QImage grown(w, h, QImage::Format_RGB32);
    grown.fill(kOpaqueBlack);
    if (!picture_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, picture_);
    }
    picture_ = std::move(grown);
}

// Nothing is repainted until Refresh is called.
void frmFrame::Cls() {
    picture_.fill(kOpaqueBlack);
    CurrentX = 0;
    CurrentY = 0;
}

void frmFrame::Print(const QString& text) {
    QPainter p(&picture_);
    p.setFont(font());
    p.setPen(QColor::fromRgb(ToQRgb(ForeColor)));
    if (!FontTransparent) {
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::black);
    }
    const QFontMetrics fm(font());
    // Text without CR LF is one line that still advances the position; a trailing CR LF adds an
    // empty line and advances once more.
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        // drawText takes a baseline, so the ascent is added to put the top of the text at
        // CurrentY.
        p.drawText(CurrentX, CurrentY + fm.ascent(), line);
        CurrentX = 0;
        CurrentY += fm.height();
    }
}

void frmFrame::Line(QPoint from, QPoint to, std::uint32_t colour, bool dotted) {
    // Stepped from the start point with the end point left out, as the window system draws a
    // line: joined segments then meet without one drawing the other's point, whichever way
    // they run. A dotted line sets every other point.
    const QRgb c = ToQRgb(colour);
    // Bresenham stepping. Example: from (0,0) to (3,1) sets (0,0), (1,0) and (2,1) and stops on
    // reaching (3,1). When from equals to, no pixel is set.
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    bool on = true;
    while (x != to.x() || y != to.y()) {
        // Each pixel is clipped on its own, so a line may start or end outside the picture.
        if (on && x >= 0 && y >= 0 && x < picture_.width() && y < picture_.height()) {
            // A direct 32-bit write, which relies on the Format_RGB32 picture that CoverInnerArea
            // creates.
            reinterpret_cast<QRgb*>(picture_.scanLine(y))[x] = c;
        }
        if (dotted) on = !on;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void frmFrame::Outline(const ObjectBox& box, std::uint32_t colour) {
    const QColor c = QColor::fromRgb(ToQRgb(colour));
    // The corners are ordered first, so a box given in any corner order draws the same. Example:
    // MinX 12 and MaxX 10 give a top edge 3 pixels wide starting at x 10.
    const int left = std::min(box.MinX, box.MaxX);
    const int right = std::max(box.MinX, box.MaxX);
    const int top = std::min(box.MinY, box.MaxY);
    const int bottom = std::max(box.MinY, box.MaxY);
    QPainter p(&picture_);
    p.fillRect(QRect(left, top, right - left + 1, 1), c);
    p.fillRect(QRect(left, bottom, right - left + 1, 1), c);
    p.fillRect(QRect(left, top, 1, bottom - top + 1), c);
    p.fillRect(QRect(right, top, 1, bottom - top + 1), c);
}

std::uint32_t frmFrame::Point(int x, int y) const {
    // Asking for a point outside the picture returns black rather than reading out of range.
    if (!picture_.rect().contains(x, y)) return kBlack;
    return FromQRgb(picture_.pixel(x, y));
}

}  // namespace tarnwick
