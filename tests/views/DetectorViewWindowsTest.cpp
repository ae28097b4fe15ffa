// The view windows: first opening, stored positions, the menu item's check mark, and the
// positions stored when views close or the detector starts.
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <vector>

#include "ViewsFixture.h"

namespace tarnwick::testing {
namespace {

using ViewWindows = ViewsFixture;

// A view that has never been shown carries the shared "Frame" tag and the generic caption. It is a
// tool window without minimise or maximise buttons, owned by the fixture window, placed at the
// default 60, 300 twips converted to pixels.
TEST_F(ViewWindows, ANewViewIsHiddenWithItsInitialValues) {
    frmFrame& v = views.View(2);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(v.Tag, QStringLiteral("Frame"));
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Окно датчика"));
    EXPECT_TRUE(v.windowFlags() & Qt::Tool);
    EXPECT_FALSE(v.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(v.parentWidget(), &owner);
    EXPECT_EQ(v.pos(), Screen().topLeft() + QPoint(PxX(60), PxY(300)));
    EXPECT_EQ(v.ForeColor, kMagenta);
    EXPECT_EQ(v.Picture().pixel(0, 0), Rgb(kBlack));
}

// With nothing stored, all five views open at the default position. Each gets its own FrameForm
// tag and caption, and the four image views take the box size.
TEST_F(ViewWindows, FirstOpeningWithAnEmptyStore) {
    views.ShowDetectorViews();
    const QPoint initial = Screen().topLeft() + QPoint(PxX(60), PxY(300));
    const std::array<QString, 5> captions = {
        QStringLiteral("Яркость"), QStringLiteral("Изменения яркости"), QStringLiteral("Контур"),
        QStringLiteral("Изменения контура"), QStringLiteral("Значения датчиков реакций")};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        frmFrame& v = views.View(i);
        EXPECT_TRUE(v.isVisible());
        EXPECT_EQ(v.Tag, QStringLiteral("FrameForm") + QString::number(i));
        EXPECT_EQ(v.windowTitle(), captions[static_cast<std::size_t>(i)]);
        EXPECT_EQ(v.pos(), initial);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(views.View(i).size(), box);
    // The chart reaches the right edge of the screen and is 101 pixels high inside.
    frmFrame& chart = views.View(4);
    EXPECT_EQ(chart.frameGeometry().right(), Screen().right());
    EXPECT_EQ(chart.width(), Screen().width() - PxX(60) - 2 * chart.XBorder());
    EXPECT_EQ(chart.height(), 101);
    // Chart text is not drawn transparently. The read-out test relies on this when a new line
    // covers an old one.
    EXPECT_FALSE(chart.FontTransparent);
}

// Stored values are in twips. A window whose stored left or top lies past the screen edge is moved
// back inside. A window that only overlaps the edge stays where it is.
TEST_F(ViewWindows, StoredPositionsBeyondTheScreenAreBroughtBack) {
    const QRect scr = Screen();
    const double screenW = scr.width() * TppX();
    const double screenH = scr.height() * TppY();
    // The frame the window system draws around a view (none on some platforms).
    views.ShowDetectorViews();
    const int xb = views.View(0).XBorder();
    const int yb = views.View(0).YBorder();
    const int ch = views.View(0).CaptionHeight();
    const int boxW = 200, boxH = 150;
    // The outer size adds both side borders to the width and the caption plus both borders to the
    // height. These are the amounts used to fit a window against the screen's right or bottom
    // edge.
    const int outerW = boxW + 2 * xb, outerH = boxH + ch + 2 * yb;
    struct Case {
        const char* name;
        int view;
        double left, top, width;
        QSize box;
        QRect expected;  // outer left and top relative to the screen, inner width and height
    };
    const Case cases[] = {
        {"left past the right edge",
         0,
         screenW + 3000,
         900,
         0,
         {boxW, boxH},
         QRect(scr.width() - outerW, PxY(900), boxW, boxH)},
        {"left past the edge, wider than the screen",
         1,
         screenW + 3000,
         900,
         0,
         {scr.width() + 10, boxH},
         QRect(0, PxY(900), scr.width() + 10, boxH)},
        {"top past the bottom edge",
         2,
         1500,
         screenH + 15,
         0,
         {boxW, boxH},
         QRect(PxX(1500), scr.height() - outerH, boxW, boxH)},
        {"overlapping the edge stays",
         3,
         screenW - 1500,
         900,
         0,
         {boxW, boxH},
         QRect(scr.width() - PxX(1500), PxY(900), boxW, boxH)},
        {"chart width cut at the edge",
         4,
         1500,
         900,
         screenW,
         {boxW, boxH},
         QRect(PxX(1500), PxY(900), scr.width() - PxX(1500) - 2 * xb, 101)},
        {"chart beyond the edge: full width",
         4,
         screenW + 15,
         900,
         3000,
         {boxW, boxH},
         QRect(0, PxY(900), scr.width() - 2 * xb, 101)},
        {"chart with a stored width",
         4,
         1500,
         900,
         6000,
         {boxW, boxH},
         QRect(PxX(1500), PxY(900), PxX(6000) - 2 * xb, 101)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box = c.box;
        // Unloading writes every view's position, so each case overwrites only its own view's
        // section.
        views.UnloadDetectorViews();
        // Closing stored the views' positions; give this view its case.
        const QString section = QStringLiteral("FrameForm") + QString::number(c.view);
        Store(section, QStringLiteral("left"), c.left);
        Store(section, QStringLiteral("top"), c.top);
        // A width of 0 leaves the width key as it was written on unload.
        if (c.width != 0) Store(section, QStringLiteral("width"), c.width);
        views.ShowDetectorViews();
        frmFrame& v = views.View(c.view);
        // Compares the outer top-left relative to the screen together with the inner size.
        EXPECT_EQ(QRect(v.frameGeometry().topLeft() - scr.topLeft(), v.size()), c.expected);
    }
}

// A stored text is read as its leading number. "1500.9xyz" gives 1500.9 twips, and "abc" gives 0.
TEST_F(ViewWindows, AStoredTextIsReadAsItsLeadingNumber) {
    store.SaveSetting(kAppTitle, QStringLiteral("FrameForm0"), QStringLiteral("left"),
                      QStringLiteral("1500.9xyz"));
    store.SaveSetting(kAppTitle, QStringLiteral("FrameForm0"), QStringLiteral("top"),
                      QStringLiteral("abc"));
    views.ShowDetectorViews();
    EXPECT_EQ(views.View(0).pos() - Screen().topLeft(), QPoint(PxX(1500.9), 0));
}

// Records the order in which detector views are shown.
class ShowOrder : public QObject {
public:
    std::vector<QString> tags;
    // Returns false so that every event still reaches its target. Only the Show events of detector
    // views are recorded.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            if (auto* v = qobject_cast<frmFrame*>(o)) tags.push_back(v->Tag);
        }
        return false;
    }
};

// One menu item both opens and closes the views. A click when any view is hidden shows the missing
// views and sets the mark. A click when all five are shown closes them and clears it.
TEST_F(ViewWindows, TheMenuItemTogglesTheViewsAndRepairsItsCheckMark) {
    QAction item;
    item.setCheckable(true);
    ShowOrder order;
    qApp->installEventFilter(&order);

    views.mnuFramesShow_Click(item);
    EXPECT_TRUE(item.isChecked());
    // Views are shown from the chart down to view 0.
    EXPECT_EQ(order.tags, (std::vector<QString>{"FrameForm4", "FrameForm3", "FrameForm2",
                                                "FrameForm1", "FrameForm0"}));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(views.IsShown(i));

    // The user closes view 2 after moving it; the check mark stays.
    QPointer<frmFrame> kept = &views.View(0);
    views.View(2).move(Screen().topLeft() + QPoint(40, 60));
    views.View(2).close();
    EXPECT_FALSE(views.IsShown(2));
    // Closing a view by hand leaves the check mark set until the next click.
    EXPECT_TRUE(item.isChecked());

    // The click reopens view 2 where it was, keeps the others, and the mark is set.
    order.tags.clear();
    views.mnuFramesShow_Click(item);
    EXPECT_TRUE(item.isChecked());
    EXPECT_EQ(order.tags, std::vector<QString>{"FrameForm2"});
    EXPECT_EQ(views.View(2).pos(), Screen().topLeft() + QPoint(40, 60));
    EXPECT_EQ(kept.data(), &views.View(0));

    // With all five shown the click closes them all and clears the mark.
    views.mnuFramesShow_Click(item);
    EXPECT_FALSE(item.isChecked());
    // The closed view may have been deleted or only hidden, and both count.
    EXPECT_TRUE(kept.isNull() || !kept->isVisible());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(views.IsShown(i));
    qApp->removeEventFilter(&order);
}

// Closing writes left and top relative to the screen, and the outer width, all converted to twips
// and rounded. For example, 100 pixels at 96 dpi gives 1500.
TEST_F(ViewWindows, ClosingStoresPositionAndWidthInTwips) {
    views.ShowDetectorViews();
    frmFrame& v = views.View(1);
    v.move(Screen().topLeft() + QPoint(100, 50));
    views.UnloadDetectorViews();
    EXPECT_EQ(Setting("FrameForm1", "left"), QString::number(std::lround(100 * TppX())));
    EXPECT_EQ(Setting("FrameForm1", "top"), QString::number(std::lround(50 * TppY())));
    EXPECT_EQ(Setting("FrameForm1", "width"),
              QString::number(std::lround((box.width() + 2 * v.XBorder()) * TppX())));
}

// Closing a minimised view must not overwrite its stored section with the minimised geometry.
TEST_F(ViewWindows, AMinimisedViewClosingKeepsItsSection) {
    Store("FrameForm3", "left", 1500);
    Store("FrameForm3", "top", 900);
    Store("FrameForm3", "width", 4000);
    views.ShowDetectorViews();
    frmFrame& v = views.View(3);
    v.move(Screen().topLeft() + QPoint(300, 200));
    v.setWindowState(Qt::WindowMinimized);
    v.close();
    EXPECT_EQ(Setting("FrameForm3", "left"), QStringLiteral("1500"));
    EXPECT_EQ(Setting("FrameForm3", "top"), QStringLiteral("900"));
    EXPECT_EQ(Setting("FrameForm3", "width"), QStringLiteral("4000"));
}

// Seeds the FrameForm sections with left values. After saving, only the "Frame" section is
// written, and the seeded sections still lack a top key.
TEST_F(ViewWindows, SavingPositionsOfViewsNeverShownWritesFrameOnly) {
    for (int i = 0; i < 5; ++i) {
        Store(QStringLiteral("FrameForm") + QString::number(i), "left", 1000 + i);
    }
    views.SaveDetectorViewPositions();
    EXPECT_EQ(Setting("Frame", "left"), QStringLiteral("60"));
    EXPECT_EQ(Setting("Frame", "top"), QStringLiteral("300"));
    EXPECT_EQ(Setting("Frame", "width"), QStringLiteral("3420"));
    for (int i = 0; i < 5; ++i) {
        const QString section = QStringLiteral("FrameForm") + QString::number(i);
        EXPECT_EQ(Setting(section, "left"), QString::number(1000 + i));
        EXPECT_EQ(Setting(section, "top"), QStringLiteral("<none>"));
    }
    // The views stay where they are, hidden.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(views.IsShown(i));
}

// Resizing applies the new box to all four image views and keeps the chart 101 high, but shows
// none of the views that were hidden.
TEST_F(ViewWindows, ResizingFollowsTheWatchBoxAndKeepsHiddenViewsHidden) {
    views.View(0).show();
    box = QSize(120, 90);
    views.ResizeDetectorViews();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(views.View(i).size(), box);
    EXPECT_EQ(views.View(4).height(), 101);
    EXPECT_TRUE(views.IsShown(0));
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(views.IsShown(i));
}

// The settings path points at the temporary folder itself, so every write fails. Closing a shown
// view must then show one message box titled with the application name, and the view still closes.
TEST_F(ViewWindows, AFailedStoreWhenTheUserClosesAViewIsShown) {
    views.ShowDetectorViews();
    // A folder where the settings file should be: the store cannot write.
    IniSettingsStore broken(dir.path());
    DetectorViews other(
        owner, broken, messages, [this] { return box; }, locale);
    other.View(0).show();
    other.View(0).close();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].title, kAppTitle);
    EXPECT_FALSE(other.IsShown(0));
}

}  // namespace
}  // namespace tarnwick::testing
