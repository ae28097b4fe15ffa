// Dragging and double-clicking the edge lines with simulated pointer events.
#include <QLineEdit>
#include <QMouseEvent>
#include <vector>

#include "WatchFixture.h"

namespace tarnwick::testing {
namespace {

class FrmLineTest : public WatchBoxFixture {
protected:
    // The parent is shown and active before SetUpRegion, so Corner() is read from the window's
    // screen position as shown; L and T are then read back from the box rather than from Corner().
    void SetUp() override {
        WatchBoxFixture::SetUp();
        ShowParent();
        SetUpRegion();
        L = box_->RegionLeft();
        T = box_->RegionTop();
    }

    // The four lines draw the outline of the box their positions give, ends overlapping.
    void ExpectOutline() const {
        // Each line is one pixel thick and spans the two lines across it inclusively. With l =
        // 100, r = 300 the top line is 201 wide and covers both corner pixels, which the left and
        // right lines also cover.
        const int l = box_->LeftLine()->Position;
        const int t = box_->TopLine()->Position;
        const int r = box_->RightLine()->Position;
        const int b = box_->BottomLine()->Position;
        EXPECT_EQ(ScreenRect(box_->LeftLine()), QRect(l, t, 1, b - t + 1));
        EXPECT_EQ(ScreenRect(box_->RightLine()), QRect(r, t, 1, b - t + 1));
        EXPECT_EQ(ScreenRect(box_->TopLine()), QRect(l, t, r - l + 1, 1));
        EXPECT_EQ(ScreenRect(box_->BottomLine()), QRect(l, b, r - l + 1, 1));
    }

    // Any type other than left, right or top falls through to the bottom line.
    frmLine* Line(std::int32_t type) const {
        switch (type) {
            case frmLine::kLeft:
                return box_->LeftLine();
            case frmLine::kRight:
                return box_->RightLine();
            case frmLine::kTop:
                return box_->TopLine();
            default:
                return box_->BottomLine();
        }
    }

    // Screen coordinates of the region corner, so expected positions can be written relative to
    // it.
    int L = 0;  // region corner on the screen
    int T = 0;
};

// The opposite line stands at start + size - 1 of the SetBox values. For {0, 0, 201, 240} the
// right line is at 200, so the left line stops at 199. For {50, 0, 270, 240} the left line is at
// 50, so the right line stops at 51.
TEST_F(FrmLineTest, DragIsClampedAtTheRegionEdgeAndOnePixelFromTheOppositeLine) {
    struct Case {
        const char* what;
        std::int32_t line;
        std::array<std::int16_t, 4> box;  // SetBox before the drag
        int target;                       // pointer, relative to the region corner
        int expected;                     // line position, relative to the region corner
    };
    const std::vector<Case> cases = {
        {"left past the right line", frmLine::kLeft, {0, 0, 201, 240}, 250, 199},
        {"left onto the right line", frmLine::kLeft, {0, 0, 201, 240}, 200, 199},
        {"left past the region edge", frmLine::kLeft, {0, 0, 201, 240}, -50, 0},
        {"left inside", frmLine::kLeft, {0, 0, 201, 240}, 120, 120},
        {"right past the left line", frmLine::kRight, {50, 0, 270, 240}, 20, 51},
        {"right onto the left line", frmLine::kRight, {50, 0, 270, 240}, 50, 51},
        {"right past the region edge", frmLine::kRight, {50, 0, 270, 240}, 400, 319},
        {"right inside", frmLine::kRight, {50, 0, 270, 240}, 80, 80},
        {"top past the bottom line", frmLine::kTop, {0, 0, 320, 151}, 200, 149},
        {"top past the region edge", frmLine::kTop, {0, 0, 320, 151}, -15, 0},
        {"top inside", frmLine::kTop, {0, 0, 320, 151}, 40, 40},
        {"bottom past the top line", frmLine::kBottom, {0, 30, 320, 210}, 10, 31},
        {"bottom past the region edge", frmLine::kBottom, {0, 30, 320, 210}, 300, 239},
        {"bottom inside", frmLine::kBottom, {0, 30, 320, 210}, 100, 100},
    };
    // SetBox runs at the start of every case, so each case starts from its own box and not from
    // the last drag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box_->SetBox(c.box[0], c.box[1], c.box[2], c.box[3]);
        frmLine* line = Line(c.line);
        // Vertical lines move along x and are measured from L; horizontal lines move along y and
        // are measured from T.
        const int corner = line->IsVertical() ? L : T;
        // A drag moves the line across its axis, so its length must come out unchanged.
        const QSize lengthBefore = line->size();

        Drag(line, corner + c.target);

        EXPECT_EQ(line->Position - corner, c.expected);
        EXPECT_FALSE(line->Dragging());
        EXPECT_EQ(line->size(), lengthBefore);
        ExpectOutline();
        // The box reads the new size without any call on it.
        const int l = box_->LeftLine()->Position - L;
        const int t = box_->TopLine()->Position - T;
        EXPECT_EQ(box_->BoxLeft(), l);
        EXPECT_EQ(box_->BoxTop(), t);
        EXPECT_EQ(box_->BoxWidth(), box_->RightLine()->Position - L - l + 1);
        EXPECT_EQ(box_->BoxHeight(), box_->BottomLine()->Position - T - t + 1);
    }
}

// SetBox(50, 20, 200, 100) puts the right line at L + 249, the top at T + 20 and the bottom at T +
// 119.
TEST_F(FrmLineTest, DraggingTheLeftLineStretchesTheTopAndBottomLines) {
    box_->SetBox(50, 20, 200, 100);
    frmLine* left = box_->LeftLine();
    QTest::mousePress(Window(), Qt::LeftButton, {}, Grip(left));
    // Dragging must start on the press itself, before any move.
    ASSERT_TRUE(left->Dragging());
    const int y = Grip(left).y();
    // The last move goes back left, to show the line follows the pointer both ways during one
    // drag. At x = L + 10 the top and bottom lines are 240 wide.
    for (int x : {L + 10, L + 120, L + 60}) {
        // Only the x of this point follows the screen column; a vertical line reads nothing else.
        QTest::mouseMove(Window(), parent_->mapFromGlobal(QPoint(x, 0)) + QPoint(0, y));
        EXPECT_EQ(left->Position, x);
        EXPECT_EQ(ScreenRect(box_->TopLine()), QRect(x, T + 20, L + 249 - x + 1, 1));
        EXPECT_EQ(ScreenRect(box_->BottomLine()), QRect(x, T + 119, L + 249 - x + 1, 1));
        EXPECT_EQ(box_->BoxWidth(), L + 249 - x + 1);
    }
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, parent_->mapFromGlobal(QPoint(L + 60, 0)));
    EXPECT_FALSE(left->Dragging());
}

TEST_F(FrmLineTest, PointerPositionIsRoundedHalfToEven) {
    box_->SetBox(0, 0, 320, 240);
    frmLine* left = box_->LeftLine();
    // Integer halving rounds this down to an even column, so the .5 cases land on known ties.
    const int even = (L + 100) / 2 * 2;  // an even screen column inside the region
    struct Case {
        double x;
        int expected;
    };
    const std::vector<Case> cases = {
        {even + 0.5, even}, {even + 1.5, even + 2}, {even + 0.49, even}, {even + 0.51, even + 1}};
    const QPoint origin = left->mapToGlobal(QPoint(0, 0));
    // The events are built by hand because QTest takes integer points and the cases need
    // fractional ones.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 5), QPointF(origin + QPoint(0, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(left, &press);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // The local x keeps the fraction, so the line sees, for example, even + 0.5 after mapping.
        const QPointF local(c.x - left->mapToGlobal(QPoint(0, 0)).x(), 5.0);
        // A move with no button changing but the left button held, as it looks during a drag.
        QMouseEvent move(QEvent::MouseMove, local, left->mapToGlobal(local), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(left, &move);
        EXPECT_EQ(left->Position, c.expected);
    }
}

TEST_F(FrmLineTest, AnyButtonDragsTheLine) {
    frmLine* top = box_->TopLine();
    const QPoint grip = Grip(top);
    QTest::mousePress(Window(), Qt::RightButton, {}, grip);
    EXPECT_TRUE(top->Dragging());
    QTest::mouseMove(Window(), grip + QPoint(0, 30));
    QTest::mouseRelease(Window(), Qt::RightButton, {}, grip + QPoint(0, 30));
    EXPECT_FALSE(top->Dragging());
    EXPECT_EQ(top->Position, T + 30);
    // Only the top line moved, 30 pixels down, while the bottom stays at 239, so the height drops
    // from 240 to 210.
    EXPECT_EQ(box_->BoxHeight(), 210);
}

// Without a press, moves across a line change nothing in the whole box state.
TEST_F(FrmLineTest, PointerMovingWithoutAButtonMovesNothing) {
    const BoxState before = BoxState::Of(*box_);
    frmLine* left = box_->LeftLine();
    QTest::mouseMove(Window(), Grip(left));
    QTest::mouseMove(Window(), Grip(left) + QPoint(40, 0));
    EXPECT_FALSE(left->Dragging());
    EXPECT_EQ(BoxState::Of(*box_), before);
}

TEST_F(FrmLineTest, DisabledLinesTakeNoPointerInput) {
    box_->SetBox(10, 20, 100, 50);
    box_->setEnabled(false);
    const BoxState before = BoxState::Of(*box_);
    // Press, move, release and double-click are all tried on each line, and the whole state must
    // still match the state taken before.
    for (std::int32_t type : {frmLine::kLeft, frmLine::kRight, frmLine::kTop, frmLine::kBottom}) {
        SCOPED_TRACE(type);
        frmLine* line = Line(type);
        const QPoint grip = Grip(line);
        QTest::mousePress(Window(), Qt::LeftButton, {}, grip);
        EXPECT_FALSE(line->Dragging());
        QTest::mouseMove(Window(), grip + QPoint(5, 5));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, grip + QPoint(5, 5));
        QTest::mouseDClick(Window(), Qt::LeftButton, {}, grip);
        EXPECT_EQ(BoxState::Of(*box_), before);
    }
    // Enabled again, the same press drags.
    box_->setEnabled(true);
    // The same kind of drag that failed while disabled now works, so the earlier checks came from
    // the disabled state.
    Drag(box_->LeftLine(), L + 5);
    EXPECT_EQ(box_->BoxLeft(), 5);
}

TEST_F(FrmLineTest, DoubleClickSendsTheLineToTheRegionEdge) {
    struct Case {
        std::int32_t line;
        int expected;  // relative to the region corner
    };
    const std::vector<Case> cases = {
        {frmLine::kBottom, 239}, {frmLine::kLeft, 0}, {frmLine::kRight, 319}, {frmLine::kTop, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // SetBox(10, 20, 100, 50) puts the right line at 109 and the bottom at 69 before each
        // double-click.
        box_->SetBox(10, 20, 100, 50);
        frmLine* line = Line(c.line);
        QTest::mouseDClick(Window(), Qt::LeftButton, {}, Grip(line));
        EXPECT_EQ(line->Position - (line->IsVertical() ? L : T), c.expected);
        EXPECT_FALSE(line->Dragging());
        ExpectOutline();
    }
    // The box is reset on every pass, so only the last case (top sent to 0) shows here: the bottom
    // stays at 69, which gives a height of 70.
    EXPECT_EQ(
        (std::array<int, 4>{box_->BoxLeft(), box_->BoxTop(), box_->BoxWidth(), box_->BoxHeight()}),
        (std::array<int, 4>{10, 0, 100, 70}));
}

TEST_F(FrmLineTest, FocusGoesBackToTheParentAfterReleaseAndDoubleClick) {
    auto* edit = new QLineEdit(parent_.get());
    // At 500, 400 the edit lies outside the region, which spans 60 to 380 and 20 to 260 in the
    // parent, so the lines never cover it.
    edit->setGeometry(500, 400, 100, 20);
    edit->show();

    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    Drag(box_->RightLine(), L + 200);
    // After the release, focus leaves the edit for the parent.
    EXPECT_TRUE(parent_->hasFocus());

    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, Grip(box_->RightLine()));
    EXPECT_TRUE(parent_->hasFocus());
}

TEST_F(FrmLineTest, LineWithoutParentFormMovesNoFocus) {
    auto* edit = new QLineEdit(parent_.get());
    edit->setGeometry(500, 400, 100, 20);
    edit->show();
    edit->setFocus();
    // With no parent form, the right line has no parent widget but keeps its screen place at L +
    // 319.
    box_->setParentForm(nullptr);
    frmLine* right = box_->RightLine();
    ASSERT_EQ(right->parentWidget(), nullptr);
    EXPECT_EQ(ScreenRect(right), QRect(L + 319, T, 1, 240));

    // The line is no longer inside the parent's window, so events go straight to it instead of
    // through Window().
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 5),
                      QPointF(right->mapToGlobal(QPoint(0, 5))), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(right, &press);
    // A local x of -19 moves the line from L + 319 to L + 300.
    const QPointF local(-19.0, 5.0);
    QMouseEvent move(QEvent::MouseMove, local, right->mapToGlobal(local), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(right, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local, right->mapToGlobal(local),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(right, &release);
    EXPECT_EQ(right->Position, L + 300);
    EXPECT_EQ(ScreenRect(right), QRect(L + 300, T, 1, 240));
    // The drag still works, but focus stays on the edit because there is no parent form to take
    // it.
    EXPECT_TRUE(edit->hasFocus());
}

}  // namespace
}  // namespace tarnwick::testing
