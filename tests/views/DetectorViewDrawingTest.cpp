// What the views draw: planes point by point, the measures and outlines over them, the
// captions, the reaction chart and its pointer read-out.
#include <QMouseEvent>
#include <QTest>

#include "ViewsFixture.h"
#include "language/Language.h"
#include "views/ViewTexts.h"

namespace tarnwick::testing {
namespace {

using ViewDrawing = ViewsFixture;

// The plane's points as the view must show them: 0 black, others grey.
void ExpectPlaneShown(const QImage& shown, const Plane& plane, const QRect& area) {
    // QRect right() and bottom() are the last pixel inside the area, so both loops are inclusive.
    // Each plane value v must appear as the grey qRgb(v, v, v), so 0 is black and 255 is white.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int v = plane(x, y);
            ASSERT_EQ(shown.pixel(x, y), qRgb(v, v, v)) << "at " << x << "," << y;
        }
    }
}

// Writes a repeating four-value pattern. Adjacent rows are shifted by two places, so a plane that
// is drawn shifted or transposed shows up as a mismatch.
void FillPattern(Plane& plane) {
    const std::uint8_t values[] = {0, 128, 255, 37};
    for (int y = 0; y < plane.Height(); ++y) {
        // Index (x + 2 * y) % 4. For example, (1, 0) gives 1, which is 128, and (1, 1) gives 3,
        // which is 37.
        for (int x = 0; x < plane.Width(); ++x) plane(x, y) = values[(x + 2 * y) % 4];
    }
}

// The watch rectangle of the fixture is 16 by 12. Setting the box to the same size makes the view
// exactly as large as the plane.
TEST_F(ViewDrawing, APlaneIsShownOnePointPerPixel) {
    box = QSize(watch.BoxWidth, watch.BoxHeight);
    views.ShowDetectorViews();
    // Writes straight into the current frame's edge plane, so the refresh has real data to draw.
    FillPattern(engine.Current().BoldEdge);
    views.RefreshDetectorViews();
    // grab() renders the widget as it appears on screen. The size check confirms that the view
    // took the box size.
    const QImage shown = views.View(ViewEdge).grab().toImage();
    ASSERT_EQ(shown.size(), QSize(16, 12));
    ExpectPlaneShown(shown, engine.Current().BoldEdge, shown.rect());
}

// A view smaller than the plane must crop to the top-left corner. A larger view must leave
// everything beyond the plane black.
TEST_F(ViewDrawing, ASmallerViewShowsTheTopLeftPartAndALargerOneStaysBlackBeyondThePlane) {
    box = QSize(watch.BoxWidth, watch.BoxHeight);
    views.ShowDetectorViews();
    FillPattern(engine.Current().BoldEdge);
    frmFrame& v = views.View(ViewEdge);

    v.resize(10, 7);
    views.RefreshDetectorViews();
    ExpectPlaneShown(v.grab().toImage(), engine.Current().BoldEdge, QRect(0, 0, 10, 7));

    v.resize(30, 20);
    views.RefreshDetectorViews();
    const QImage shown = v.grab().toImage();
    ExpectPlaneShown(shown, engine.Current().BoldEdge, QRect(0, 0, 16, 12));
    // The right strip is columns 16 to 29 over all 20 rows. It overlaps the bottom strip at the
    // corner, which is harmless because each strip is counted on its own.
    EXPECT_EQ(CountPixels(shown, QRect(16, 0, 14, 20), Rgb(kBlack)), 14 * 20);
    EXPECT_EQ(CountPixels(shown, QRect(0, 12, 30, 8), Rgb(kBlack)), 30 * 8);
}

// The watch area and view are 200 by 120 but the luma plane is left unwritten. Only the three
// range lines may appear.
TEST_F(ViewDrawing, AnEmptyPlaneLeavesOnlyTheTexts) {
    watch = {0, 0, 200, 120};
    engine.SetWatchArea();
    box = QSize(200, 120);
    views.ShowDetectorViews();
    engine.Current().LumaMin = 7;
    engine.Current().LumaMax = 200;
    engine.LumaDelta = 193;
    views.RefreshDetectorViews();
    const QImage shown = views.View(ViewLuma).grab().toImage();
    // Three text lines are expected: Min, Max and D.
    const int lines = QFontMetrics(views.View(ViewLuma).font()).height() * 3;
    // Three blue lines at the top left, black below them.
    EXPECT_GT(CountShades(shown, QRect(0, 0, 200, lines), Rgb(kBlue)), 20);
    EXPECT_EQ(CountPixels(shown, QRect(0, lines, 200, 120 - lines), Rgb(kBlack)),
              200 * (120 - lines));
    // The three values are joined with CR LF, which gives the three drawn lines.
    EXPECT_EQ(LumaRangeText(engine), QStringLiteral("Min=7\r\nMax=200\r\nD=193"));
}

// Sets both change maps, their area and size percentages, and the box of the largest object. Then
// it checks every one of them on the two change views.
TEST_F(ViewDrawing, ChangeMapsCarryTheirMeasuresAndTheOutlineOfTheLargestObject) {
    watch = {0, 0, 200, 120};
    engine.SetWatchArea();
    box = QSize(200, 120);
    views.ShowDetectorViews();
    Plane& edges = engine.ChangeImages.BoldEdge;
    // In the edge change map 128 marks a contour point that disappeared and 255 a new one. Both
    // must show as the matching grey.
    edges(100, 80) = 128;  // a vanished contour point
    edges(101, 80) = 255;  // a new one
    engine.EdgeAreaPercent = 12;
    engine.EdgeSizePercent = 3;
    // The outline includes both edges: 150 - 90 + 1 = 61 pixels wide and 100 - 70 + 1 = 31 high.
    engine.EdgeObjectBox = ObjectBox{90, 70, 150, 100};
    engine.LumaAreaPercent = 5;
    engine.LumaSizePercent = 4;
    engine.LumaObjectBox = ObjectBox{20, 60, 40, 110};
    views.RefreshDetectorViews();

    const QImage contour = views.View(ViewEdgeChange).grab().toImage();
    EXPECT_EQ(contour.pixel(100, 80), qRgb(128, 128, 128));
    EXPECT_EQ(contour.pixel(101, 80), qRgb(255, 255, 255));
    // The green outline, one pixel wide, corners included; inside and outside stay black.
    const QRgb green = Rgb(kGreen);
    EXPECT_EQ(CountPixels(contour, QRect(90, 70, 61, 1), green), 61);
    EXPECT_EQ(CountPixels(contour, QRect(90, 100, 61, 1), green), 61);
    EXPECT_EQ(CountPixels(contour, QRect(90, 70, 1, 31), green), 31);
    EXPECT_EQ(CountPixels(contour, QRect(150, 70, 1, 31), green), 31);
    // (91, 71) lies just inside the outline. (151, 101) and (89, 69) lie just outside, diagonally
    // past opposite corners.
    EXPECT_EQ(contour.pixel(91, 71), Rgb(kBlack));
    EXPECT_EQ(contour.pixel(151, 101), Rgb(kBlack));
    EXPECT_EQ(contour.pixel(89, 69), Rgb(kBlack));
    // The area in cyan, the size in green below it.
    const int line = QFontMetrics(views.View(ViewEdgeChange).font()).height();
    EXPECT_GT(CountShades(contour, QRect(0, 0, 200, line), Rgb(kCyan)), 10);
    EXPECT_GT(CountShades(contour, QRect(0, line, 200, line), green), 10);
    EXPECT_EQ(CountShades(contour, QRect(0, line, 200, line), Rgb(kCyan)), 0);

    // The luma change view uses magenta for its outline and red for its area text. Its box is 40 -
    // 20 + 1 = 21 wide and 110 - 60 + 1 = 51 high.
    const QImage luma = views.View(ViewLumaChange).grab().toImage();
    EXPECT_EQ(CountPixels(luma, QRect(20, 60, 21, 1), Rgb(kMagenta)), 21);
    EXPECT_EQ(CountPixels(luma, QRect(40, 60, 1, 51), Rgb(kMagenta)), 51);
    EXPECT_GT(CountShades(luma, QRect(0, 0, 200, line), Rgb(kRed)), 10);
    EXPECT_EQ(AreaText(12), QStringLiteral("12% площади области"));
    // A negative percentage is printed as it is.
    EXPECT_EQ(SizeText(-1), QStringLiteral("-1% ширины кадра"));
}

TEST_F(ViewDrawing, CaptionsShowTheLevelsAndTheGamma) {
    struct Case {
        const char* name;
        float gamma;
        QLocale locale;
        QString expected;
    };
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const Case cases[] = {
        {"gamma 1", 1.0f, ru, QStringLiteral("Яркость")},
        {"gamma 0.5", 0.5f, ru, QStringLiteral("Яркость с гамма коррекцией 2")},
        {"gamma 0.4, decimal comma", 0.4f, ru, QStringLiteral("Яркость с гамма коррекцией 2,5")},
        {"gamma 0.4, decimal point", 0.4f, en, QStringLiteral("Яркость с гамма коррекцией 2.5")},
        {"gamma 0.3", 0.3f, en, QStringLiteral("Яркость с гамма коррекцией 3.333333")},
        {"gamma 2", 2.0f, ru, QStringLiteral("Яркость с гамма коррекцией 0,5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LumaCaption(c.gamma, c.locale), c.expected);
    }

    // Through the views, for the engine state of a frame.
    views.ShowDetectorViews();
    // Gamma 0.5 must put "2" into the luma caption when it is drawn through the views.
    pars.VideoGamma = 0.5f;
    pars.EdgeLevelRelative = true;
    // With a relative level the caption is "current/configured", here 8/10. With an absolute level
    // only the current value appears, here 12.
    pars.EdgeDetectLevel = 10;
    engine.EdgeLevelNow = 8;
    pars.LumaLevelRelative = false;
    pars.LumaDetectLevel = 12;
    engine.LumaLevelNow = 12;
    views.RefreshDetectorViews();
    // Views 0 to 3 are luma, luma changes, edges and edge changes. The edge changes caption
    // carries no level.
    EXPECT_EQ(views.View(0).windowTitle(), QStringLiteral("Яркость с гамма коррекцией 2"));
    EXPECT_EQ(views.View(1).windowTitle(), QStringLiteral("12 - изменения яркости"));
    EXPECT_EQ(views.View(2).windowTitle(), QStringLiteral("8/10 - контур"));
    EXPECT_EQ(views.View(3).windowTitle(), QStringLiteral("Изменения контура"));
    // Switching the luma level to relative changes the caption to "9/12" on the next refresh.
    pars.LumaLevelRelative = true;
    engine.LumaLevelNow = 9;
    views.RefreshDetectorViews();
    EXPECT_EQ(views.View(1).windowTitle(), QStringLiteral("9/12 - изменения яркости"));
}

// With the English texts installed every caption and text of the views is English, while the
// gamma keeps the decimal comma of the user's number rules.
TEST_F(ViewDrawing, EnglishTextsKeepTheLocalesNumbers) {
    // Constructing this object installs the English texts for the calls that follow in this test.
    // The Russian locale still governs number formatting.
    language::Translations english(language::Language::English);
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(LumaCaption(1.0f, ru), QStringLiteral("Brightness"));
    EXPECT_EQ(LumaCaption(0.4f, ru), QStringLiteral("Brightness, gamma correction 2,5"));
    EXPECT_EQ(AreaText(12), QStringLiteral("12% of area"));
    EXPECT_EQ(SizeText(7), QStringLiteral("7% of frame width"));
    // The value is 100 - 63 = 37. The sample for x = 21 is 6, matching the Russian read-out cases
    // further down.
    const ChartReadOut r = ReadOutAt(kRed, 21, 63, ru);
    // trimmed() drops the trailing padding that the read-out adds to its value line.
    EXPECT_EQ(r.valueLine.trimmed(), QStringLiteral("Brightness change 37% of area"));
    EXPECT_EQ(r.sampleLine, QStringLiteral("sample 6     "));

    // Before the views are first shown, every view carries the generic window caption.
    EXPECT_EQ(views.View(ViewLuma).windowTitle(), QStringLiteral("Detector window"));
    views.ShowDetectorViews();
    const char* const captions[] = {"Brightness", "Brightness changes", "Edges", "Edge changes",
                                    "Reaction values"};
    for (int i = 0; i < kDetectorViewCount; ++i)
        EXPECT_EQ(views.View(i).windowTitle(), QString::fromLatin1(captions[i])) << i;
    // Gamma 1 keeps the gamma text out of the caption, so only the level captions change.
    pars.VideoGamma = 1.0f;
    pars.EdgeLevelRelative = true;
    pars.EdgeDetectLevel = 10;
    engine.EdgeLevelNow = 8;
    pars.LumaLevelRelative = false;
    engine.LumaLevelNow = 12;
    views.RefreshDetectorViews();
    EXPECT_EQ(views.View(ViewLumaChange).windowTitle(), QStringLiteral("12 - brightness changes"));
    EXPECT_EQ(views.View(ViewEdge).windowTitle(), QStringLiteral("8/10 - edges"));
}

// No ShowDetectorViews call is made. The refresh must leave the pictures of all five views fully
// black even though the luma plane has data.
TEST_F(ViewDrawing, HiddenViewsAreNotDrawn) {
    FillPattern(engine.Current().Luma);
    views.RefreshDetectorViews();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CountPixels(views.View(i).Picture(), views.View(i).Picture().rect(), Rgb(kBlack)),
                  views.View(i).Picture().width() * views.View(i).Picture().height());
    }
}

// ---------------------------------------------------------------------------------------------
// The chart

class Chart : public ViewsFixture {
protected:
    // Set in SetUp to view 4, the reaction chart.
    frmFrame* chart = nullptr;

    // Stores a chart left edge of 0 and an outer width of 400 inner pixels plus both borders, in
    // twips. Resizing applies these values and gives an inner width of exactly 400.
    void SetUp() override {
        ViewsFixture::SetUp();
        // A chart 400 pixels wide inside.
        views.ShowDetectorViews();
        chart = &views.View(4);
        Store("FrameForm4", "left", 0);
        Store("FrameForm4", "width", (400 + 2 * chart->XBorder()) * TppX());
        views.ResizeDetectorViews();
        ASSERT_EQ(chart->width(), 400);
    }

    // Sets the four reaction measures and refreshes, which plots one sample per measure. A value
    // of -1 means the measure was not taken, and the chart skips it.
    void Frame(int lumaArea, int lumaSize, int edgeArea, int edgeSize) {
        engine.LumaAreaPercent = static_cast<std::int16_t>(lumaArea);
        engine.LumaSizePercent = static_cast<std::int16_t>(lumaSize);
        engine.EdgeAreaPercent = static_cast<std::int16_t>(edgeArea);
        engine.EdgeSizePercent = static_cast<std::int16_t>(edgeSize);
        views.RefreshDetectorViews();
    }
    // The default area is the whole chart: 400 columns and 101 rows. A value p lands on row 100 -
    // p, so 10% is row 90 and 20% is row 80.
    int Count(std::uint32_t colour, QRect area = QRect(0, 0, 400, 101)) const {
        return CountPixels(chart->Picture(), area, Rgb(colour));
    }
    // Text pixels: drawn in the colour, smoothed against the black background.
    int CountText(std::uint32_t colour, QRect area) const {
        return CountShades(chart->Picture(), area, Rgb(colour));
    }
};

// The plot position starts at 0 and advances by 4 per frame. A segment runs from the previous
// sample's x to the current one, and its end pixel is not drawn.
TEST_F(Chart, SeriesAreJoinedFromTheSecondSampleAndSkipMissingValues) {
    struct Step {
        const char* what;
        int lumaArea, lumaSize;
        int plotX;                  // after the frame's advance
        std::vector<QPoint> red;    // chart pixels that must be red now
        std::vector<QPoint> black;  // and that must still be black
    };
    const Step steps[] = {
        {"first sample: no segment", 10, 20, 4, {}, {{0, 90}, {0, 80}}},
        // The size series was stored after the area series and started the values afresh,
        // so the area's first segment starts from 0. A segment's end point is the next
        // segment's start: it is left out.
        {"second: one segment per series", 30, 20, 8, {{0, 100}, {2, 85}}, {{0, 90}, {4, 70}}},
        {"not measured: skipped", -1, 20, 12, {{3, 75}}, {{6, 70}, {8, 70}}},
        // From the last measured value, at the previous sample's x.
        {"joined to the last measured", 50, 20, 16, {{8, 70}, {10, 60}}, {{12, 50}, {6, 70}}},
        {"next", 50, 20, 20, {{12, 50}, {15, 50}}, {{16, 50}}},
    };
    // Steps run in order because each one depends on the chart state left by the previous one.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Frame(s.lumaArea, s.lumaSize, -1, -1);
        EXPECT_EQ(views.PlotX, s.plotX);
        for (QPoint p : s.red) EXPECT_EQ(chart->Point(p.x(), p.y()), kRed) << p.x() << "," << p.y();
        for (QPoint p : s.black)
            EXPECT_EQ(chart->Point(p.x(), p.y()), kBlack) << p.x() << "," << p.y();
    }
    // The size series is a flat magenta line at y = 80 from x = 0 to the last sample.
    EXPECT_EQ(Count(kMagenta, QRect(0, 80, 16, 1)), 16);
    EXPECT_EQ(Count(kMagenta), 16);
    // The contour series were never measured: nothing cyan or green.
    EXPECT_EQ(Count(kCyan) + Count(kGreen), 0);
    // Only the two luma series were ever measured, and MaxSeries reaches 2.
    EXPECT_EQ(views.MaxSeries, 2);
}

// Negative series numbers, down to the int16 minimum, must neither draw nor touch the stored last
// values or MaxSeries.
TEST_F(Chart, ANumberNamingNoSeriesDrawsNothingAndKeepsTheValues) {
    Frame(10, 20, -1, -1);
    const std::vector<std::int16_t> before = views.LastValues;
    // copy() makes a detached snapshot, so the later comparison is against the picture as it was
    // before these calls.
    const QImage picture = chart->Picture().copy();
    for (std::int16_t series : {-3, -100, INT16_MIN}) {
        views.PlotReactionValue(series, 50, kRed, *chart);
    }
    EXPECT_EQ(views.LastValues, before);
    EXPECT_EQ(views.MaxSeries, 2);
    EXPECT_EQ(chart->Picture(), picture);
}

TEST_F(Chart, ThresholdLinesAreDottedAtTheirLevels) {
    pars.DetectLumaArea = true;
    pars.PerCents_LumaAreaDetect = 10;
    pars.DetectEdgeSize = true;
    pars.PerCents_EdgeSizeDetect = 35;
    // kPlotReset clears the chart and draws the threshold lines of the enabled measures. Here that
    // is luma area at 10% on row 90 and edge size at 35% on row 65.
    views.PlotReactionValue(kPlotReset, 0, kBlack, *chart);
    const int red = Count(kRed, QRect(0, 90, 400, 1));
    // A dotted line over 400 columns covers roughly every other pixel, hence the range 150 to 250.
    EXPECT_GE(red, 150);
    EXPECT_LE(red, 250);
    // Every red pixel on the chart must lie on the threshold row.
    EXPECT_EQ(Count(kRed), red);
    for (int x = 0; x < 399; ++x) {
        // Dotted: never two red points side by side.
        EXPECT_FALSE(chart->Point(x, 90) == kRed && chart->Point(x + 1, 90) == kRed) << x;
    }
    EXPECT_GE(Count(kGreen, QRect(0, 65, 400, 1)), 150);
    // Luma size and edge area detection stay off from the fixture, so their threshold colours must
    // not appear.
    EXPECT_EQ(Count(kMagenta) + Count(kCyan), 0);
}

// Starts from a reset chart with only the red threshold line at 10%. Samples then fill the chart
// until the plot position passes the right edge.
TEST_F(Chart, TheChartStartsAgainPastTheRightEdge) {
    pars.DetectLumaArea = true;
    pars.PerCents_LumaAreaDetect = 10;
    views.PlotReactionValue(kPlotReset, 0, kBlack, *chart);
    const int thresholdPoints = Count(kRed);
    // Samples at x = 0, 4, ..., 400: 101 frames; the advance past 400 clears the chart.
    for (int n = 0; n < 100; ++n) Frame(40 + n % 2 * 20, -1, -1, -1);
    EXPECT_EQ(views.PlotX, 400);
    EXPECT_GT(Count(kRed), thresholdPoints + 300);
    Frame(40, -1, -1, -1);
    EXPECT_EQ(views.PlotX, 0);
    EXPECT_EQ(views.PlotPrevX, 0);
    // After the wrap only the threshold line is left. Every other pixel of the 400 by 101 chart is
    // black.
    EXPECT_EQ(Count(kRed), thresholdPoints);
    EXPECT_EQ(Count(kBlack), 400 * 101 - thresholdPoints);
    // The next frame starts the series again without a segment.
    Frame(60, -1, -1, -1);
    EXPECT_EQ(Count(kRed), thresholdPoints);
}

// Widening the chart must keep what is already drawn and extend the threshold line into the new
// columns.
TEST_F(Chart, TheChartKeepsItsLinesAndRedrawsThresholdsWhenResized) {
    pars.DetectLumaArea = true;
    pars.PerCents_LumaAreaDetect = 10;
    // Two samples of 30% draw the segment from (0, 70) to (4, 70) without its end pixel, which
    // leaves 4 red pixels.
    Frame(30, -1, -1, -1);
    Frame(30, -1, -1, -1);
    chart->resize(600, 101);
    // Lets the resize event be handled before the picture is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(kRed, QRect(0, 70, 4, 1)), 4);
    // Columns 400 to 599 are new, and the dotted threshold on row 90 must reach them.
    EXPECT_GE(Count(kRed, QRect(400, 90, 200, 1)), 80);
    const QImage shown = chart->grab().toImage();
    EXPECT_EQ(shown.pixel(1, 70), Rgb(kRed));
}

// The read-out value is 100 - y, printed in the locale. A series colour under the pointer gives
// that series' text in the same colour. Any other pixel gives a plain percentage followed by 76
// spaces, in white, or in the pixel's own colour for grey 0x808080.
TEST(ChartReadOut, TheLineBelongsToTheColourUnderThePointer) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    struct Case {
        std::uint32_t pixel;
        double x, y;
        std::uint32_t colour;
        QString value, sample;
    };
    // Pads the plain percentage line, as the expected values show.
    const QString spaces76(76, QLatin1Char(' '));
    const Case cases[] = {
        {kRed, 21, 63, kRed, QStringLiteral("Изменение яркости 37% площади области        "),
         QStringLiteral("отсчёт 6     ")},
        {kMagenta, 4, 50, kMagenta,
         QStringLiteral("Изменение яркости 50% ширины кадра              "),
         QStringLiteral("отсчёт 2     ")},
        {kCyan, 0, 100, kCyan, QStringLiteral("Изменение контура 0% площади области        "),
         QStringLiteral("отсчёт 1     ")},
        {kGreen, 399, 0, kGreen,
         QStringLiteral("Изменение контура 100% ширины кадра              "),
         QStringLiteral("отсчёт 100     ")},
        {kBlack, 10, 40, kWhite, QStringLiteral("60%") + spaces76, QStringLiteral("отсчёт 3     ")},
        {kWhite, 10, 40, kWhite, QStringLiteral("60%") + spaces76, QStringLiteral("отсчёт 3     ")},
        {0x808080, 10, 40, 0x808080, QStringLiteral("60%") + spaces76,
         QStringLiteral("отсчёт 3     ")},
        // Half a pixel: 100 - 40.5, and x = 10.5 rounds to 10, 11.5 to 12.
        {kBlack, 10.5, 40.5, kWhite, QStringLiteral("59,5%") + spaces76,
         QStringLiteral("отсчёт 3     ")},
        {kBlack, 11.5, 40, kWhite, QStringLiteral("60%") + spaces76,
         QStringLiteral("отсчёт 4     ")},
    };
    // The cases fit one rule for the sample: x is rounded, divided by 4 with the remainder
    // dropped, and 1 is added. For example, 21 gives 5 + 1 = 6, 399 gives 99 + 1 = 100, and 11.5
    // rounds to 12, which gives 4.
    for (const Case& c : cases) {
        const ChartReadOut r = ReadOutAt(c.pixel, c.x, c.y, ru);
        EXPECT_EQ(r.colour, c.colour);
        EXPECT_EQ(r.valueLine, c.value);
        EXPECT_EQ(r.sampleLine, c.sample);
    }
}

// Plants a red pixel so that the read-out at (21, 63) takes the red series' text.
TEST_F(Chart, ThePointerReadOutIsWrittenOverTheChart) {
    chart->Picture().setPixel(21, 63, Rgb(kRed));
    QMouseEvent move(QEvent::MouseMove, QPointF(21, 63), chart->mapToGlobal(QPointF(21, 63)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &move);
    const int line = QFontMetrics(chart->font()).height();
    // The value line is written in red on the first font line and the white sample line on the
    // second. CurrentY then stands below both lines.
    EXPECT_GT(CountText(kRed, QRect(0, 0, 400, line)), 10);
    EXPECT_EQ(CountText(kWhite, QRect(0, 0, 400, line)), 0);
    EXPECT_GT(CountText(kWhite, QRect(0, line, 400, line)), 10);
    EXPECT_EQ(chart->CurrentY, 2 * line);

    // Over the background the first line is white; it is written on black, so the earlier
    // read-out is gone.
    QMouseEvent over(QEvent::MouseMove, QPointF(10, 90), chart->mapToGlobal(QPointF(10, 90)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A move over the background rewrites the first line in white, which covers the earlier red
    // text.
    QCoreApplication::sendEvent(chart, &over);
    EXPECT_EQ(CountText(kRed, QRect(0, 0, 400, line)), 0);
    EXPECT_GT(CountText(kWhite, QRect(0, 0, 400, line)), 10);
}

// The same pointer move on the luma view must leave its picture untouched and black.
TEST_F(ViewDrawing, OtherViewsIgnoreThePointer) {
    views.ShowDetectorViews();
    frmFrame& v = views.View(ViewLuma);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), v.mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&v, &move);
    EXPECT_EQ(CountPixels(v.Picture(), v.Picture().rect(), Rgb(kBlack)),
              v.Picture().width() * v.Picture().height());
}

}  // namespace
}  // namespace tarnwick::testing
