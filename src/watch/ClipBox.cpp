/*
 * Keeps a screen region and a box inside it, and shows the box as four edge windows (frmLine) that
 * the user can drag. The line positions, in screen pixels, are the stored state: each box getter
 * and SaveBox recompute the box from them, and SetBox, SetRegionCorner and SetRegionSize write
 * them back and refresh the lines. Each line's drag bound is the region edge on its side. Geometry
 * checks run before any state changes and raise AppError with source "ClipBox". The box is saved
 * to and restored from the settings section "ClipBox_" plus the box name.
 */
#include "watch/ClipBox.h"

#include <QColor>
#include <QCoreApplication>
#include <cmath>
#include <limits>
#include <optional>

#include "core/AppError.h"
#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

const char* const kSource = "ClipBox";

// `description`: a text marked in context "tarnwick::ClipBox", raised in the user's language.
[[noreturn]] void Raise(std::int32_t number, const char* description) {
    // The description is translated when the error is raised, so the message follows the language
    // in use at that moment.
    throw AppError(number, kSource,
                   QCoreApplication::translate("tarnwick::ClipBox", description).toStdString());
}

// 0x00BBGGRR, red in the low byte.
QColor ToQColor(std::uint32_t color) {
    // Example: 0x000000FF gives red 255, green 0, blue 0; the top byte is ignored.
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                  static_cast<int>((color >> 16) & 0xFFu));
}

// A stored number, read as the decimal number that the start of the text forms ("abc" and
// "&H10" are 0) and taken to the nearest integer, halves to even. A value outside the 16-bit
// signed range gives no result.
std::optional<std::int16_t> ReadStoredInt16(const QString& text) {
    // Example: "2.5" gives 2 and "3.5" gives 4, while "40000" gives no result because it is above
    // 32767.
    const double rounded = RoundHalfEven(LeadingNumber(text, HexPrefix::NotAllowed));
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

}  // namespace

ClipBox::ClipBox(SettingsStore& settings) : settings_(settings) {
    parentForm_ = nullptr;
    boxName_.clear();
    regionLeft_ = 0;
    regionTop_ = 0;
    boxLeft_ = 0;
    boxTop_ = 0;
    regionWidth_ = 2;
    regionHeight_ = 2;
    boxWidth_ = 2;
    boxHeight_ = 2;

    // The four lines are created before any call below uses them.
    top_ = new frmLine();
    left_ = new frmLine();
    right_ = new frmLine();
    bottom_ = new frmLine();

    // Through setVisible, so the lines themselves are hidden, not just the flag.
    setVisible(false);
    InitLines();
    SetLineBounds();
    // With the bounds of the default 2x2 region at (0,0), each line sits on its bound, so the box
    // starts as the whole region.
    top_->Position = top_->PosBound;
    left_->Position = left_->PosBound;
    right_->Position = right_->PosBound;
    bottom_->Position = bottom_->PosBound;
    setEnabled(false);
    setBoxColor(0x000000FFu);
}

ClipBox::~ClipBox() {
    // A line is gone already when its parent form was destroyed first.
    for (frmLine* line : {left_.data(), top_.data(), right_.data(), bottom_.data()}) {
        // The QPointer is null when the line was deleted with its parent form, so only lines still
        // alive are closed and deleted.
        if (line != nullptr) {
            line->close();
            delete line;
        }
    }
}

void ClipBox::setParentForm(QWidget* form) {
    parentForm_ = form;
    // Each line is given the form so that it can place itself against it.
    top_->setParentForm(form);
    left_->setParentForm(form);
    right_->setParentForm(form);
    bottom_->setParentForm(form);
}

std::int16_t ClipBox::BoxHeight() const {
    // The user may have dragged a line since the last call, so the box is recomputed on every
    // read.
    GetBoxFromLines();
    return boxHeight_;
}

std::int16_t ClipBox::BoxWidth() const {
    GetBoxFromLines();
    return boxWidth_;
}

std::int16_t ClipBox::BoxTop() const {
    GetBoxFromLines();
    return boxTop_;
}

std::int16_t ClipBox::BoxLeft() const {
    GetBoxFromLines();
    return boxLeft_;
}

bool ClipBox::Visible() const {
    // Reports what the top line shows, not the visible_ flag.
    return top_->Shown();
}

void ClipBox::setVisible(bool visible) {
    visible_ = visible;
    if (visible) {
        for (frmLine* line : {top_.data(), left_.data(), right_.data(), bottom_.data()}) {
            line->ShowLine();
        }
        QWidget* form = parentForm_;
        // The focus goes to the host form only when it is visible, and its window is activated
        // first if it is not already active.
        if (form != nullptr && form->isVisible()) {
            if (!form->isActiveWindow()) form->activateWindow();
            form->setFocus(Qt::OtherFocusReason);
        }
    } else {
        for (frmLine* line : {top_.data(), left_.data(), right_.data(), bottom_.data()}) {
            line->HideLine();
        }
    }
}

void ClipBox::setEnabled(bool enabled) {
    enabled_ = enabled;
    for (frmLine* line : {top_.data(), left_.data(), right_.data(), bottom_.data()}) {
        line->setEnabled(enabled);
    }
}

void ClipBox::setBoxColor(std::uint32_t color) {
    boxColor_ = color;
    const QColor c = ToQColor(color);
    for (frmLine* line : {top_.data(), left_.data(), right_.data(), bottom_.data()}) {
        line->setLineColor(c);
    }
}

void ClipBox::InitLines() {
    // Each line is told its side and handed the other three lines.
    top_->InitLine(frmLine::kTop, left_, bottom_, right_);
    left_->InitLine(frmLine::kLeft, top_, right_, bottom_);
    right_->InitLine(frmLine::kRight, top_, left_, bottom_);
    bottom_->InitLine(frmLine::kBottom, left_, top_, right_);
}

void ClipBox::SetLineBounds() {
    top_->PosBound = regionTop_;
    left_->PosBound = regionLeft_;
    // The right and bottom bounds are the last column and row. Example: region left 100 and width
    // 320 put the right bound at 419.
    right_->PosBound = static_cast<std::int16_t>(regionLeft_ + regionWidth_ - 1);
    bottom_->PosBound = static_cast<std::int16_t>(regionTop_ + regionHeight_ - 1);
}

void ClipBox::GetBoxFromLines() const {
    // Widths and heights count both edge lines. Example: left at 110, right at 209 and region left
    // 100 give BoxLeft 10 and BoxWidth 100.
    boxTop_ = static_cast<std::int16_t>(top_->Position - regionTop_);
    boxHeight_ = static_cast<std::int16_t>(bottom_->Position - top_->Position + 1);
    boxLeft_ = static_cast<std::int16_t>(left_->Position - regionLeft_);
    boxWidth_ = static_cast<std::int16_t>(right_->Position - left_->Position + 1);
}

// Every line position lies inside the region, so a region whose last column and row are
// 16-bit screen coordinates keeps every position and bound in range.
void ClipBox::CheckRegionFits(int left, int top, int width, int height) const {
    constexpr int kMax = std::numeric_limits<std::int16_t>::max();
    // The sum is computed in int so it cannot wrap. Example: left 32000 and width 800 end at
    // 32799, which is above 32767 and raises the overflow error.
    if (left + width - 1 > kMax || top + height - 1 > kMax)
        Raise(kClipBoxErrOverflow, QT_TRANSLATE_NOOP("tarnwick::ClipBox", "Переполнение"));
}

QString ClipBox::Section() const {
    return QStringLiteral("ClipBox_") + boxName_;
}

void ClipBox::SetBox(std::int16_t BoxLeft, std::int16_t BoxTop, std::int16_t BoxWidth,
                     std::int16_t BoxHeight) {
    const int left = BoxLeft;
    const int top = BoxTop;
    const int width = BoxWidth;
    const int height = BoxHeight;
    // All four checks run before anything is stored, so a failed call leaves the box and the lines
    // as they were.
    if (left < 0 || left >= regionWidth_) {
        Raise(
            kClipBoxErrBoxLeft,
            QT_TRANSLATE_NOOP("tarnwick::ClipBox",
                              "Wrong value of BoxLeft is passed to SetBox method. Set BoxLeft >= 0 "
                              "ADN BoxLeft < RegionWidth"));
    }
    if (width < 2 || left + width > regionWidth_) {
        Raise(
            kClipBoxErrBoxWidth,
            QT_TRANSLATE_NOOP("tarnwick::ClipBox",
                              "Wrong value of BoxWidth is passed to SetBox method. Set BoxWidth >= "
                              "2 AND BoxLeft + BoxWidth <= RegionWidth"));
    }
    if (top < 0 || top >= regionHeight_) {
        Raise(kClipBoxErrBoxTop,
              QT_TRANSLATE_NOOP("tarnwick::ClipBox",
                                "Wrong value of BoxTop is passed to SetBox method. Set BoxTop >= 0 "
                                "AND BoxTop < RegionHeight"));
    }
    if (height < 2 || top + height > regionHeight_) {
        Raise(
            kClipBoxErrBoxHeight,
            QT_TRANSLATE_NOOP("tarnwick::ClipBox",
                              "Wrong value of BoxHeight is passed to SetBox method. Set BoxHeight "
                              ">= 2 Or BoxTop + BoxHeight <= RegionHeight"));
    }

    boxTop_ = BoxTop;
    boxHeight_ = BoxHeight;
    boxWidth_ = BoxWidth;
    boxLeft_ = BoxLeft;

    // Example: region corner (100,50) and box (10,5,100,80) put left at 110, top at 55, right at
    // 209 and bottom at 134.
    left_->Position = static_cast<std::int16_t>(regionLeft_ + left);
    top_->Position = static_cast<std::int16_t>(regionTop_ + top);
    right_->Position = static_cast<std::int16_t>(regionLeft_ + left + width - 1);
    bottom_->Position = static_cast<std::int16_t>(regionTop_ + top + height - 1);

    left_->RefreshLine();
    top_->RefreshLine();
    right_->RefreshLine();
    bottom_->RefreshLine();
}

void ClipBox::SetRegionCorner(std::int16_t RegionLeft, std::int16_t RegionTop) {
    // The box is read relative to the old corner before the region moves; reapplying it afterwards
    // shifts every line by the corner's move.
    GetBoxFromLines();
    CheckRegionFits(RegionLeft, RegionTop, regionWidth_, regionHeight_);
    regionLeft_ = RegionLeft;
    regionTop_ = RegionTop;
    SetLineBounds();
    // This SetBox does not fail, because the box already fitted a region of the same size.
    SetBox(boxLeft_, boxTop_, boxWidth_, boxHeight_);
}

void ClipBox::SetRegionSize(std::int16_t RegionWidth, std::int16_t RegionHeight) {
    // Each dimension must be at least 2, the smallest box SetBox accepts.
    if (RegionWidth <= 1) {
        Raise(kClipBoxErrRegionWidth,
              QT_TRANSLATE_NOOP("tarnwick::ClipBox",
                                "Wrong value of RegionWidth is passed to SetRegionSize method. Set "
                                "RegionWidth >= 2"));
    }
    if (RegionHeight <= 1) {
        Raise(
            kClipBoxErrRegionHeight,
            QT_TRANSLATE_NOOP("tarnwick::ClipBox",
                              "Wrong value of RegionHeight is passed to SetRegionSize method. Set "
                              "RegionHeight >= 2"));
    }
    CheckRegionFits(regionLeft_, regionTop_, RegionWidth, RegionHeight);
    regionWidth_ = RegionWidth;
    regionHeight_ = RegionHeight;
    SetLineBounds();
    // The whole region becomes the box, which passes SetBox's checks once the sizes above have.
    SetBox(0, 0, RegionWidth, RegionHeight);
}

void ClipBox::SaveBox() {
    const QString section = Section();
    // The six values are one write: a crash or a failed write never leaves a box of two saves.
    SettingsBatch batch(settings_);
    settings_.SaveSetting(kAppTitle, section, QStringLiteral("RegionWidth"),
                          QString::number(regionWidth_));
    settings_.SaveSetting(kAppTitle, section, QStringLiteral("RegionHeight"),
                          QString::number(regionHeight_));
    // The box is taken from the lines just before writing, so a dragged box is saved as the user
    // left it.
    GetBoxFromLines();
    settings_.SaveSetting(kAppTitle, section, QStringLiteral("BoxLeft"), QString::number(boxLeft_));
    settings_.SaveSetting(kAppTitle, section, QStringLiteral("BoxTop"), QString::number(boxTop_));
    settings_.SaveSetting(kAppTitle, section, QStringLiteral("BoxWidth"),
                          QString::number(boxWidth_));
    settings_.SaveSetting(kAppTitle, section, QStringLiteral("BoxHeight"),
                          QString::number(boxHeight_));
    batch.Commit();
}

void ClipBox::RestoreBox() {
    const QString section = Section();
    auto read = [&](const char* key, const QString& defaultValue) {
        return ReadStoredInt16(
            settings_.GetSetting(kAppTitle, section, QString::fromLatin1(key), defaultValue));
    };
    const QString zero = QStringLiteral("0");
    const auto savedWidth = read("RegionWidth", zero);
    const auto savedHeight = read("RegionHeight", zero);
    // A value that is no 16-bit number counts as no saved box, as does a zero.
    if (!savedWidth || !savedHeight || *savedWidth == 0 || *savedHeight == 0) return;

    const auto left = read("BoxLeft", zero);
    const auto top = read("BoxTop", zero);
    // A missing width or height defaults to the current region's size. The saved region size
    // serves only as a sign that a box was saved and is not applied; SetBox checks the box against
    // the current region.
    const auto width = read("BoxWidth", QString::number(regionWidth_));
    const auto height = read("BoxHeight", QString::number(regionHeight_));
    if (!left || !top || !width || !height) return;
    try {
        SetBox(*left, *top, *width, *height);
    } catch (const AppError&) {
        // A saved box that does not fit the current region leaves the box as it was.
    }
}

}  // namespace tarnwick
