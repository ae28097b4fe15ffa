// The five detector views as one module object: created by the main window, handed to the
// detector, and asked by the engine whether a view is shown. It opens, closes, places and sizes
// the views, draws into them in every frame and keeps the reaction chart's state.
//
// Views: 0 brightness, 1 brightness changes, 2 contour, 3 contour changes, 4 the chart of the
// reaction values. A view is created hidden the first time anything refers to it (asking
// whether it is shown included); closing it destroys the window, and the next reference
// creates it anew with its initial values.
#pragma once

#include <QLocale>
#include <QPointer>
#include <QRgb>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/MotionEngine.h"
#include "engine/MotionParameters.h"
#include "views/frmFrame.h"

class QAction;
class QWidget;

namespace tarnwick {

class MessageBoxes;
class SettingsStore;

inline constexpr int kDetectorViewCount = 5;
// The chart view is 101 pixels high inside: a value v lies at y = 100 - v.
inline constexpr std::int16_t kChartHeight = 101;
// Chart samples lie this many pixels apart.
inline constexpr std::int16_t kChartStep = 4;

// What PlotReactionValue is asked to do besides plotting series 1 to 4.
inline constexpr std::int16_t kPlotThresholdLine = -2;
inline constexpr std::int16_t kPlotReset = -1;
inline constexpr std::int16_t kPlotAdvance = 0;

class DetectorViews {
public:
    // owner: the main window, which owns the view windows and gets the focus back from them.
    // settings: where the views keep their positions. messages: shows a failure to store a
    // position when the user closes a view. boxSize: the watch box's BoxWidth x BoxHeight at
    // the moment of sizing. locale: the user's number rules (the gamma caption).
    DetectorViews(QWidget& owner, SettingsStore& settings, MessageBoxes& messages,
                  std::function<QSize()> boxSize, QLocale locale = QLocale::system());
    ~DetectorViews();
    DetectorViews(const DetectorViews&) = delete;
    DetectorViews& operator=(const DetectorViews&) = delete;

    // View i (0..4), created hidden with the initial values when it does not exist.
    frmFrame& View(int i);
    // Whether view i is shown; like every reference, creates the view when it does not exist.
    bool IsShown(int i);
    // The engine's "is view N shown".
    std::function<bool(int)> ShownQuery() {
        return [this](int i) { return IsShown(i); };
    }

    // The engine whose planes and measures RefreshDetectorViews draws, and the working
    // parameters whose thresholds, levels and gamma the views show. Until they are given the
    // views draw nothing and the chart has no threshold lines.
    void Attach(const MotionEngine* engine, const MotionParameters* parameters);

    // Opens every view that is not shown, 4 down to 0, from its own settings section.
    void ShowDetectorViews();
    // Closes views 0 to 4 in this order; each stores its position first.
    void UnloadDetectorViews();
    // Each view stores its position and width (views never shown under "Frame").
    void SaveDetectorViewPositions();
    // Sizes the views for the current watch box, shown or not, and clears the chart.
    void ResizeDetectorViews();
    // The menu item's click: reopens missing views, or closes all five when all are shown.
    void mnuFramesShow_Click(QAction& item);

    // Redraws each shown view from the attached engine; the frame callback calls it after the
    // reaction decision and before the frame slots are swapped.
    void RefreshDetectorViews();
    // Clears the view and shows the plane one point per pixel, grey through GreyColours.
    void DrawPlane(const Plane& plane, frmFrame& view);
    // series: kPlotThresholdLine, kPlotReset, kPlotAdvance or a series 1..4 with its value.
    void PlotReactionValue(std::int16_t series, std::int16_t value, std::uint32_t colour,
                           frmFrame& view);
    // Dotted lines at the thresholds of the tests that are on, over the chart.
    void DrawThresholdLines();

    // The chart's state for the whole program run.
    std::int16_t MaxSeries = 0;
    std::vector<std::int16_t> LastValues;
    std::int16_t PlotX = 0;
    std::int16_t PlotPrevX = 0;

    SettingsStore& Settings() const { return settings_; }
    MessageBoxes& Messages() const { return messages_; }
    const QLocale& Locale() const { return locale_; }
    QWidget& Owner() const { return owner_; }

private:
    friend class frmFrame;
    // A closing view lets go of its element at once, so that the next reference creates a
    // new window even before the closed one is deleted.
    void Forget(const frmFrame* view);
    void SizeToBox(frmFrame& view);

    QWidget& owner_;
    SettingsStore& settings_;
    MessageBoxes& messages_;
    std::function<QSize()> boxSize_;
    QLocale locale_;
    const MotionEngine* engine_ = nullptr;
    const MotionParameters* pars_ = nullptr;
    std::array<QPointer<frmFrame>, kDetectorViewCount> views_;
    // The window system's frame of a view, as last seen on a decorated view: a view that has
    // not been shown yet has no frame of its own to measure.
    int frameX_ = 0;
    int frameY_ = 0;
    int caption_ = 0;
    // GreyColours as Qt colour values, zero points black.
    std::array<QRgb, 256> greys_{};
};

}  // namespace tarnwick
