/*
 * Keeps the five detector view windows in fixed slots that are filled on first reference and
 * emptied when a window closes, so each call through View either finds the live window or makes a
 * new hidden one parented to the main window. The main window's menu opens and closes them as a
 * set, with positions written in one settings batch. Once Attach has given an engine and its
 * parameters, each frame's RefreshDetectorViews paints the shown views from the engine's planes
 * and measures. The chart keeps a running x position and each series' last value across frames,
 * and a reset or a sweep past its right edge clears it and redraws the threshold lines.
 */
#include "views/DetectorViews.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

#include "platform/SettingsStore.h"
#include "views/ViewColours.h"
#include "views/ViewTexts.h"

namespace tarnwick {

namespace {

// The caption ShowDetectorViews gives each view.
constexpr std::array<const char*, kDetectorViewCount> kViewCaptions = {
    QT_TRANSLATE_NOOP("tarnwick::DetectorViews", "Яркость"),
    QT_TRANSLATE_NOOP("tarnwick::DetectorViews", "Изменения яркости"),
    QT_TRANSLATE_NOOP("tarnwick::DetectorViews", "Контур"),
    QT_TRANSLATE_NOOP("tarnwick::DetectorViews", "Изменения контура"),
    QT_TRANSLATE_NOOP("tarnwick::DetectorViews", "Значения датчиков реакций")};

// Opaque black as Qt stores it (alpha in the top byte); it fills pixels no plane point covers.
constexpr QRgb kOpaqueBlack = 0xFF000000u;

}  // namespace

DetectorViews::DetectorViews(QWidget& owner, SettingsStore& settings, MessageBoxes& messages,
                             std::function<QSize()> boxSize, QLocale locale)
    : owner_(owner),
      settings_(settings),
      messages_(messages),
      boxSize_(std::move(boxSize)),
      locale_(std::move(locale)) {}

// A slot whose window was already destroyed holds null, and deleting null does nothing.
DetectorViews::~DetectorViews() {
    // The windows refer to this object: they go first, without storing anything.
    for (QPointer<frmFrame>& view : views_) delete view.data();
}

frmFrame& DetectorViews::View(int i) {
    // at() throws std::out_of_range for i outside 0..4; the QPointer turns null once its window is
    // destroyed, so a closed view is made anew here with the owner as parent.
    QPointer<frmFrame>& slot = views_.at(static_cast<std::size_t>(i));
    if (!slot) slot = new frmFrame(*this, &owner_);
    return *slot;
}

bool DetectorViews::IsShown(int i) {
    return View(i).isVisible();
}

void DetectorViews::Forget(const frmFrame* view) {
    for (QPointer<frmFrame>& slot : views_) {
        if (slot.data() == view) slot.clear();
    }
}

void DetectorViews::Attach(const MotionEngine* engine, const MotionParameters* parameters) {
    engine_ = engine;
    pars_ = parameters;
}

// ---------------------------------------------------------------------------------------------
// Opening, closing, placing

void DetectorViews::SizeToBox(frmFrame& view) {
    // Without a size function QSize() gives -1 by -1; the sides are narrowed to 16 bits, so they
    // must fit in int16.
    const QSize box = boxSize_ ? boxSize_() : QSize();
    view.SetSizePosition(static_cast<std::int16_t>(box.width()),
                         static_cast<std::int16_t>(box.height()));
}

void DetectorViews::ShowDetectorViews() {
    // Going 4 down to 0 opens the chart first; views already shown keep their place and contents.
    for (int i = kDetectorViewCount - 1; i >= 0; --i) {
        if (IsShown(i)) continue;
        frmFrame& view = View(i);
        view.Tag = QStringLiteral("FrameForm") + QString::number(i);
        // The chart's height is fixed rather than taken from the watch box, and it starts cleared
        // with fresh threshold lines.
        if (i == ViewChart) {
            view.SetSizePosition(0, kChartHeight);
            PlotReactionValue(kPlotReset, 0, kBlack, view);
        } else {
            SizeToBox(view);
        }
        view.setWindowTitle(QCoreApplication::translate(
            "tarnwick::DetectorViews", kViewCaptions[static_cast<std::size_t>(i)]));
        view.show();
    }
    // The chart writes its read-out on its background.
    View(ViewChart).FontTransparent = false;
    owner_.activateWindow();
}

void DetectorViews::UnloadDetectorViews() {
    // The five positions reach the store in one write.
    SettingsBatch batch(settings_);
    // View creates any view that does not exist, so all five are closed, each storing its position
    // inside the batch.
    for (int i = 0; i < kDetectorViewCount; ++i) View(i).close();
    batch.Commit();
}

void DetectorViews::SaveDetectorViewPositions() {
    SettingsBatch batch(settings_);
    // Views that do not exist are created hidden first, so every one of the five stores its
    // position.
    for (int i = 0; i < kDetectorViewCount; ++i) {
        std::int16_t cancel = 0;
        View(i).Form_Unload(cancel);
    }
    batch.Commit();
}

void DetectorViews::ResizeDetectorViews() {
    // Relies on the chart being the last index: views 0 to 3 follow the box, the chart keeps its
    // fixed height.
    for (int i = 0; i < ViewChart; ++i) SizeToBox(View(i));
    frmFrame& chart = View(ViewChart);
    chart.SetSizePosition(0, kChartHeight);
    PlotReactionValue(kPlotReset, 0, kBlack, chart);
}

void DetectorViews::mnuFramesShow_Click(QAction& item) {
    // Example: with view 2 hidden the item is unchecked, the toggle checks it and the missing
    // views open. With all five shown the item's own state decides: a checked item closes them
    // all, an unchecked one leaves them open and only hands the focus back.
    for (int i = 0; i < kDetectorViewCount; ++i) {
        if (!IsShown(i)) {
            item.setChecked(false);
            break;
        }
    }
    item.setChecked(!item.isChecked());
    if (item.isChecked()) {
        ShowDetectorViews();
    } else {
        UnloadDetectorViews();
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void DetectorViews::RefreshDetectorViews() {
    if (engine_ == nullptr || pars_ == nullptr) return;
    const MotionEngine& e = *engine_;
    // Views 0 and 2 draw the current slot's planes; the two change views draw the engine's change
    // images.
    const FrameImages& current = e.FrameSlots[static_cast<std::size_t>(e.CurrentSlot)];
    for (std::size_t i = 0; i < greys_.size(); ++i) {
        // GreyColours holds 0x00BBGGRR values; each of the 256 entries becomes an opaque Qt colour
        // so DrawPlane can index it with a point's byte.
        const std::uint32_t c = e.GreyColours[i];
        greys_[i] = c == kBlack ? kOpaqueBlack : ToQRgb(c);
    }

    // IsShown creates a missing view hidden, so a view never opened is built here but not drawn.
    if (IsShown(ViewLuma)) {
        frmFrame& v = View(ViewLuma);
        DrawPlane(current.Luma, v);
        v.ForeColor = kBlue;
        v.Print(LumaRangeText(e));
        v.setWindowTitle(LumaCaption(pars_->VideoGamma, locale_));
        v.Refresh();
    }
    if (IsShown(ViewLumaChange)) {
        frmFrame& v = View(ViewLumaChange);
        DrawPlane(e.ChangeImages.Luma, v);
        // ForeColor is set before each Print, so each line takes its series' chart colour; the
        // outline then takes the last one set, magenta.
        v.ForeColor = kRed;
        v.Print(AreaText(e.LumaAreaPercent));
        v.ForeColor = kMagenta;
        v.Print(SizeText(e.LumaSizePercent));
        v.Outline(e.LumaObjectBox, v.ForeColor);
        v.setWindowTitle(LumaChangeCaption(e, *pars_));
        v.Refresh();
    }
    if (IsShown(ViewEdge)) {
        frmFrame& v = View(ViewEdge);
        DrawPlane(current.BoldEdge, v);
        v.setWindowTitle(EdgeCaption(e, *pars_));
        v.Refresh();
    }
    if (IsShown(ViewEdgeChange)) {
        frmFrame& v = View(ViewEdgeChange);
        DrawPlane(e.ChangeImages.BoldEdge, v);
        v.ForeColor = kCyan;
        v.Print(AreaText(e.EdgeAreaPercent));
        v.ForeColor = kGreen;
        v.Print(SizeText(e.EdgeSizePercent));
        v.Outline(e.EdgeObjectBox, kGreen);
        v.Refresh();
    }
    if (IsShown(ViewChart)) {
        frmFrame& v = View(ViewChart);
        // One point per series at the current x, then the x moves one step right for the next
        // frame.
        for (const ReactionSeries& s : kReactionSeries) {
            PlotReactionValue(s.number, e.*s.measure, s.colour, v);
        }
        PlotReactionValue(kPlotAdvance, 0, kBlack, v);
        v.Refresh();
    }
}

void DetectorViews::DrawPlane(const Plane& plane, frmFrame& view) {
    // Clearing and drawing in one pass: a zero point is black, as the cleared background.
    QImage& picture = view.Picture();
    view.CurrentX = 0;
    view.CurrentY = 0;
    // Example: a 320 x 240 plane in a 352 x 288 picture fills rows 0..239 with 320 grey pixels and
    // 32 black ones, and rows 240..287 wholly black; a larger plane is cut to the picture.
    const int width = std::min(plane.Width(), picture.width());
    const int height = std::min(plane.Height(), picture.height());
    const qsizetype stride = picture.bytesPerLine();
    std::uint8_t* bits = picture.bits();
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
        int x = 0;
        if (y < height) {
            const std::uint8_t* points = plane.Row(y);
            for (; x < width; ++x) row[x] = greys_[points[x]];
        }
        std::fill(row + x, row + picture.width(), kOpaqueBlack);
    }
}

void DetectorViews::PlotReactionValue(std::int16_t series, std::int16_t value, std::uint32_t colour,
                                      frmFrame& view) {
    const int innerWidth = view.width();
    if (series == kPlotReset) {
        PlotX = 0;
        PlotPrevX = 0;
        view.Cls();
        DrawThresholdLines();
        return;
    }
    if (series == kPlotAdvance) {
        PlotPrevX = PlotX;
        PlotX = static_cast<std::int16_t>(PlotX + kChartStep);
        // Example: with a width of 300, PlotX goes 0, 4, ..., 300; the next step gives 304, past
        // the edge, so the chart is cleared and starts again at 0.
        if (PlotX > innerWidth) PlotReactionValue(kPlotReset, 0, kBlack, view);
        return;
    }
    // A measure that was not taken in this frame: the series goes on from its last value.
    if (value < 0) return;
    if (series == kPlotThresholdLine) {
        // A value v is drawn at y = 100 - v: a threshold of 30 gives a line at y 70.
        const int y = kChartHeight - 1 - value;
        view.Line(QPoint(0, y), QPoint(innerWidth - 1, y), colour, true);
        return;
    }
    // Any other number below the first series names no series: there is no value to join.
    if (series < 1) return;
    // Growing the table zeroes every stored value, not only those of the new series.
    if (series > MaxSeries) {
        LastValues.assign(static_cast<std::size_t>(series) + 1, 0);
        MaxSeries = series;
    }
    auto& last = LastValues[static_cast<std::size_t>(series)];
    // At x 0 a sweep has no earlier sample, so the value is only stored and the first segment is
    // drawn one step later.
    if (PlotX != 0) {
        view.Line(QPoint(PlotPrevX, kChartHeight - 1 - last),
                  QPoint(PlotX, kChartHeight - 1 - value), colour);
    }
    last = value;
}

void DetectorViews::DrawThresholdLines() {
    // Without parameters there are no thresholds to show.
    if (pars_ == nullptr) return;
    frmFrame& chart = View(ViewChart);
    // Only tests that are on get a line, each in its series' colour.
    for (const ReactionSeries& s : kReactionSeries) {
        if (pars_->*s.test)
            PlotReactionValue(kPlotThresholdLine, pars_->*s.threshold, s.colour, chart);
    }
}

}  // namespace tarnwick
