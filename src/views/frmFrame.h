// One detector view window: a small tool window beside the main window that keeps a persistent
// picture of its inner area (what was drawn survives covering, resizing and repainting), places
// itself from its settings section and stores its position when it closes.
//
// The drawing members follow the window's own drawing model: a text position (CurrentX,
// CurrentY), a drawing colour (ForeColor) and text drawn with or without its background
// (FontTransparent). Coordinates are pixels of the inner area; colours are 0x00BBGGRR.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "engine/Plane.h"

namespace tarnwick {

class DetectorViews;

class frmFrame : public QWidget {
    Q_OBJECT
public:
    // A hidden view owned by `owner` (the main window), with the initial values.
    frmFrame(DetectorViews& views, QWidget* owner);
    ~frmFrame() override;

    // The name of the view's settings section: "Frame" until the view is opened by
    // ShowDetectorViews, then "FrameForm" and its number.
    QString Tag;

    // Places the window from its settings section and sizes it so that its inner area is
    // w x h pixels; w = 0 takes the width from the settings (or up to the screen's right edge).
    void SetSizePosition(std::int16_t w, std::int16_t h);

    // The window's left or right frame width, top or bottom frame height and caption height,
    // in pixels (0 where the window system draws no frame).
    int XBorder() const;
    int YBorder() const;
    int CaptionHeight() const;

    // Stores "left", "top" and "width" in the section named by Tag, unless the window is
    // minimised or maximised. Never cancels. Throws AppError when the store cannot be written.
    void Form_Unload(std::int16_t& cancel);
    // Hands the keyboard focus back to the main window.
    void Form_GotFocus();
    // The chart view redraws its threshold lines; the other views do nothing.
    void Form_Resize();
    // The chart view's pointer read-out; the other views ignore the pointer.
    void Form_MouseMove(int button, int shift, float x, float y);

    // The outer window's position and width in twips, as stored in the settings.
    double LeftTwips() const;
    double TopTwips() const;
    double WidthTwips() const;
    double HeightTwips() const;

    // The persistent picture. It always covers the inner area; it grows with the window and
    // keeps its contents when the window shrinks.
    QImage& Picture() { return picture_; }
    const QImage& Picture() const { return picture_; }

    // Clears the picture to the background (black) and moves the text position to (0, 0).
    void Cls();
    // Writes text at the text position in ForeColor, one line per CR LF, each line moving the
    // position to the start of the next.
    void Print(const QString& text);
    // A one-pixel line from `from` to `to`, the end point left out, solid or dotted.
    void Line(QPoint from, QPoint to, std::uint32_t colour, bool dotted = false);
    // The one-pixel outline of the box with the given corners (both included).
    void Outline(const ObjectBox& box, std::uint32_t colour);
    // The colour of a pixel of the picture; black outside it.
    std::uint32_t Point(int x, int y) const;
    // Shows the picture's changes at the next repaint.
    void Refresh() { update(); }

    int CurrentX = 0;
    int CurrentY = 0;
    std::uint32_t ForeColor = 0xFF00FF;  // magenta
    bool FontTransparent = true;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Margins {
        int x = 0, y = 0, caption = 0;
        bool operator==(const Margins&) const = default;
    };
    Margins FrameMetrics() const;
    void NoteFrameMetrics();
    QRect ScreenRect() const;
    void PlaceTwips(double left, double top, double width, double height);
    void CoverInnerArea();
    void HandFocusBack();

    DetectorViews& views_;
    QPointer<QWidget> owner_;
    // Asks again while this view keeps the focus: a window manager drops an activation request
    // whose time stamp is older than the focus change it has just made for the click.
    QTimer handBack_;
    int handBackTries_ = 0;
    QImage picture_;
    // The frame that the last placement assumed, and the inner size it was asked for: a view
    // placed before its frame was known is placed again once the frame shows.
    Margins placedWith_;
    bool sized_ = false;
    std::int16_t sizedW_ = 0;
    std::int16_t sizedH_ = 0;
};

}  // namespace tarnwick
