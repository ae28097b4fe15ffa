// The watch box: the rectangle of the capture picture that the motion detector examines.
//
// The box knows the region (the screen rectangle of the capture picture, in screen pixels)
// and the box inside it (pixels relative to the region's top-left corner). It is drawn as four
// one-pixel edge lines (frmLine) that the user drags; the lines carry the box between calls,
// so every read of BoxLeft/BoxTop/BoxWidth/BoxHeight recomputes it from the lines.
//
// The lines are child widgets of ParentForm that place themselves by mapping their screen
// positions with ParentForm->mapFromGlobal(). Give SetRegionCorner the picture's corner as
// mapToGlobal() reports it, and call it whenever that corner moves on the screen (moves of
// the form included: the lines move with the form, their stored positions do not).
//
// Geometry errors are thrown as AppError with source "ClipBox" and the numbers below.
// All members run on the user-interface thread.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "watch/frmLine.h"

namespace tarnwick {

class SettingsStore;

// Error numbers raised by the box (object-error base 0x80040000 + 513 ... 518).
inline constexpr std::int32_t kClipBoxErrRegionWidth = static_cast<std::int32_t>(0x80040201u);
inline constexpr std::int32_t kClipBoxErrRegionHeight = static_cast<std::int32_t>(0x80040202u);
inline constexpr std::int32_t kClipBoxErrBoxLeft = static_cast<std::int32_t>(0x80040203u);
inline constexpr std::int32_t kClipBoxErrBoxWidth = static_cast<std::int32_t>(0x80040204u);
inline constexpr std::int32_t kClipBoxErrBoxTop = static_cast<std::int32_t>(0x80040205u);
inline constexpr std::int32_t kClipBoxErrBoxHeight = static_cast<std::int32_t>(0x80040206u);
// Raised when a region would reach past the 16-bit screen coordinate range.
inline constexpr std::int32_t kClipBoxErrOverflow = 6;

class ClipBox {
public:
    // The settings store is used by SaveBox and RestoreBox; it must outlive the box.
    explicit ClipBox(SettingsStore& settings);
    // Closes the four line windows.
    ~ClipBox();
    ClipBox(const ClipBox&) = delete;
    ClipBox& operator=(const ClipBox&) = delete;

    // Completes the settings section name "ClipBox_" + BoxName.
    QString BoxName() const { return boxName_; }
    void setBoxName(const QString& name) { boxName_ = name; }

    // The host window: parent of the four lines and receiver of the keyboard focus.
    QWidget* ParentForm() const { return parentForm_; }
    void setParentForm(QWidget* form);

    // Height of ClipBox in pixels
    std::int16_t BoxHeight() const;
    // Width of ClipBox in pixels
    std::int16_t BoxWidth() const;
    // Top coordinate of ClipBox in pixels relative to available region
    std::int16_t BoxTop() const;
    // Left coordinate of ClipBox in pixels relative to available region
    std::int16_t BoxLeft() const;

    // Shows/Hides the ClipBox
    bool Visible() const;
    void setVisible(bool visible);

    // Enables/Disables the ClipBox activities
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Height of the available region on the screen in pixels
    std::int16_t RegionHeight() const { return regionHeight_; }
    // Width of the available region on the screen in pixels
    std::int16_t RegionWidth() const { return regionWidth_; }
    // Top coordinate of the available region on the screen in pixels
    std::int16_t RegionTop() const { return regionTop_; }
    // Left coordinate of the available region on the screen in pixels
    std::int16_t RegionLeft() const { return regionLeft_; }

    // Color of the ClipBox, 0x00BBGGRR.
    std::uint32_t BoxColor() const { return boxColor_; }
    void setBoxColor(std::uint32_t color);

    // Sets the box inside the region. Throws AppError; a failed call changes nothing.
    void SetBox(std::int16_t BoxLeft, std::int16_t BoxTop, std::int16_t BoxWidth,
                std::int16_t BoxHeight);
    // Moves the region (screen pixels); the box moves with it.
    void SetRegionCorner(std::int16_t RegionLeft, std::int16_t RegionTop);
    // Sets the region size; the box becomes the whole region. Throws AppError.
    void SetRegionSize(std::int16_t RegionWidth, std::int16_t RegionHeight);
    // Reads the box from the settings store; a missing or unfitting box changes nothing.
    void RestoreBox();
    // Writes region size and box to the settings store.
    void SaveBox();

    // The four edge lines (owned by the box).
    frmLine* TopLine() const { return top_; }
    frmLine* LeftLine() const { return left_; }
    frmLine* RightLine() const { return right_; }
    frmLine* BottomLine() const { return bottom_; }

private:
    void InitLines();
    void SetLineBounds();
    void GetBoxFromLines() const;
    void CheckRegionFits(int left, int top, int width, int height) const;
    QString Section() const;

    SettingsStore& settings_;
    QString boxName_;
    QPointer<QWidget> parentForm_;
    std::uint32_t boxColor_ = 0x000000FFu;
    std::int16_t regionLeft_ = 0;
    std::int16_t regionTop_ = 0;
    std::int16_t regionWidth_ = 2;
    std::int16_t regionHeight_ = 2;
    bool enabled_ = false;
    bool visible_ = false;
    // Follow the lines: refreshed by GetBoxFromLines before every read.
    mutable std::int16_t boxLeft_ = 0;
    mutable std::int16_t boxTop_ = 0;
    mutable std::int16_t boxWidth_ = 2;
    mutable std::int16_t boxHeight_ = 2;
    QPointer<frmLine> top_;
    QPointer<frmLine> left_;
    QPointer<frmLine> right_;
    QPointer<frmLine> bottom_;
};

}  // namespace tarnwick
