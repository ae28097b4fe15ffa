// The watch box: its new state, geometry changes and their errors, save and restore.
#include <QApplication>
#include <QLineEdit>
#include <optional>
#include <string>
#include <vector>

#include "WatchFixture.h"
#include "core/AppError.h"
#include "language/Language.h"

namespace tarnwick::testing {
namespace {

using ClipBoxTest = WatchBoxFixture;

// Each getter's result is widened to long long so bools, 16-bit positions and the colour share one
// table. BoxColor 0x0000FF keeps red in its low byte, which is why every line reads QColor(255, 0,
// 0). A 2 x 2 region puts the right and bottom lines on pixel 1, the last one inside it, not on 2.
TEST_F(ClipBoxTest, NewBoxHasTwoByTwoRegionAndBoxRedDisabledAndHidden) {
    const ClipBox& b = *box_;
    struct Case {
        const char* what;
        long long actual;
        long long expected;
    };
    const std::vector<Case> cases = {
        {"RegionLeft", b.RegionLeft(), 0},
        {"RegionTop", b.RegionTop(), 0},
        {"RegionWidth", b.RegionWidth(), 2},
        {"RegionHeight", b.RegionHeight(), 2},
        {"BoxLeft", b.BoxLeft(), 0},
        {"BoxTop", b.BoxTop(), 0},
        {"BoxWidth", b.BoxWidth(), 2},
        {"BoxHeight", b.BoxHeight(), 2},
        {"Enabled", b.Enabled(), 0},
        {"Visible", b.Visible(), 0},
        {"BoxColor", b.BoxColor(), 0x0000FF},
        {"top Position", b.TopLine()->Position, 0},
        {"left Position", b.LeftLine()->Position, 0},
        {"right Position", b.RightLine()->Position, 1},
        {"bottom Position", b.BottomLine()->Position, 1},
        {"top PosBound", b.TopLine()->PosBound, 0},
        {"left PosBound", b.LeftLine()->PosBound, 0},
        {"right PosBound", b.RightLine()->PosBound, 1},
        {"bottom PosBound", b.BottomLine()->PosBound, 1},
        {"top type", b.TopLine()->LineType(), 2},
        {"left type", b.LeftLine()->LineType(), 0},
        {"right type", b.RightLine()->LineType(), 1},
        {"bottom type", b.BottomLine()->LineType(), 3},
    };
    // The label names the failing row, since every row is checked on this one line.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_TRUE(b.BoxName().isEmpty());
    EXPECT_EQ(b.ParentForm(), nullptr);
    // Before any placement, each of the four lines is hidden, disabled, not being dragged and red.
    for (frmLine* line : {b.TopLine(), b.LeftLine(), b.RightLine(), b.BottomLine()}) {
        EXPECT_TRUE(line->isHidden());
        EXPECT_FALSE(line->isEnabled());
        EXPECT_FALSE(line->Dragging());
        EXPECT_EQ(line->LineColor(), QColor(255, 0, 0));
    }
}

// The left and right lines are one pixel wide with a horizontal resize cursor; the top and bottom
// lines are one pixel high with a vertical one.
TEST_F(ClipBoxTest, LinesAreOnePixelThickWithResizePointers) {
    SetUpRegion();
    for (frmLine* line : {box_->LeftLine(), box_->RightLine()}) {
        EXPECT_EQ(line->width(), 1);
        EXPECT_EQ(line->cursor().shape(), Qt::SizeHorCursor);
    }
    for (frmLine* line : {box_->TopLine(), box_->BottomLine()}) {
        EXPECT_EQ(line->height(), 1);
        EXPECT_EQ(line->cursor().shape(), Qt::SizeVerCursor);
    }
}

TEST_F(ClipBoxTest, SetRegionSizePlacesTheLinesOnTheRegionOutline) {
    // A picture widget under the lines, created before them, as the capture window is.
    auto* picture = new QWidget(parent_.get());
    // The picture is made before SetUpRegion creates the lines, so the lines are later siblings
    // and lie above it. Its rectangle at 60, 20 with size 320 x 240 is the region the fixture
    // places.
    picture->setGeometry(60, 20, 320, 240);
    ShowParent();
    SetUpRegion();
    // Corner() is the screen point of the parent's (60, 20): the left line is at Corner() on
    // screen and at (60, 20) in the parent.
    const QPoint c = Corner();
    EXPECT_EQ(box_->RegionLeft(), c.x());
    EXPECT_EQ(box_->RegionTop(), c.y());
    // After the region is set, the box is the whole region, 0, 0, 320 x 240.
    EXPECT_EQ(
        (std::array<int, 4>{box_->BoxLeft(), box_->BoxTop(), box_->BoxWidth(), box_->BoxHeight()}),
        (std::array<int, 4>{0, 0, 320, 240}));

    struct Case {
        frmLine* line;
        int position;
        int bound;
        QRect onScreen;  // where the line stands
        QRect inParent;  // the same in the parent's coordinates
    };
    // The right and bottom lines stand on the last pixel inside the region: left 60 + 320 - 1 =
    // 379 in the parent, and top 20 + 240 - 1 = 259. Position and PosBound are equal once a line
    // is placed.
    const std::vector<Case> cases = {
        {box_->LeftLine(), c.x(), c.x(), QRect(c.x(), c.y(), 1, 240), QRect(60, 20, 1, 240)},
        {box_->RightLine(), c.x() + 319, c.x() + 319, QRect(c.x() + 319, c.y(), 1, 240),
         QRect(379, 20, 1, 240)},
        {box_->TopLine(), c.y(), c.y(), QRect(c.x(), c.y(), 320, 1), QRect(60, 20, 320, 1)},
        {box_->BottomLine(), c.y() + 239, c.y() + 239, QRect(c.x(), c.y() + 239, 320, 1),
         QRect(60, 259, 320, 1)},
    };
    // onScreen is compared with ScreenRect, and inParent with the widget geometry. Together they
    // show the screen and parent coordinates differ only by Corner() minus (60, 20).
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line->LineType());
        EXPECT_EQ(k.line->Position, k.position);
        EXPECT_EQ(k.line->PosBound, k.bound);
        EXPECT_EQ(ScreenRect(k.line), k.onScreen);
        EXPECT_EQ(k.line->geometry(), k.inParent);
        EXPECT_EQ(k.line->parentWidget(), parent_.get());
        EXPECT_TRUE(k.line->isVisible());
        // The line lies above the picture.
        EXPECT_EQ(parent_->childAt(Grip(k.line)), k.line);
    }
}

// A box of 10, 20, 100 x 50 is set first, so the snapshot differs from the default. A rejected
// call that reset the box to the whole region would then be seen.
TEST_F(ClipBoxTest, SetBoxChecksRunInOrderAndFailuresChangeNothing) {
    SetUpRegion();
    box_->SetBox(10, 20, 100, 50);
    const BoxState before = BoxState::Of(*box_);

    // The descriptions are compared character for character with what SetBox throws.
    const std::string left =
        "Wrong value of BoxLeft is passed to SetBox method. Set BoxLeft >= 0 ADN BoxLeft < "
        "RegionWidth";
    const std::string width =
        "Wrong value of BoxWidth is passed to SetBox method. Set BoxWidth >= 2 AND BoxLeft + "
        "BoxWidth <= RegionWidth";
    const std::string top =
        "Wrong value of BoxTop is passed to SetBox method. Set BoxTop >= 0 AND BoxTop < "
        "RegionHeight";
    const std::string height =
        "Wrong value of BoxHeight is passed to SetBox method. Set BoxHeight >= 2 Or BoxTop + "
        "BoxHeight <= RegionHeight";
    struct Case {
        std::int16_t l, t, w, h;
        std::uint32_t number;
        const std::string* description;
    };
    // With the 320 x 240 region: 320 is not below RegionWidth, so the left check fails. 319 + 2 =
    // 321 passes left but fails width. 0, 239, 10, 2 gives 239 + 2 = 241 > 240 and fails height.
    // The checks run left, width, top, height, and the first that fails sets the error.
    const std::vector<Case> cases = {
        {-1, -1, 1, 1, 0x80040203u, &left},  // every check would fail: the first wins
        {320, 0, 2, 10, 0x80040203u, &left},    {319, 0, 2, 10, 0x80040204u, &width},
        {0, 0, 1, 10, 0x80040204u, &width},     {0, 0, 321, 10, 0x80040204u, &width},
        {0, -1, 0, 0, 0x80040204u, &width},  // width before top
        {0, -1, 10, 10, 0x80040205u, &top},     {0, 240, 10, 2, 0x80040205u, &top},
        {0, 0, 320, 241, 0x80040206u, &height}, {0, 239, 10, 2, 0x80040206u, &height},
        {0, 0, 10, 1, 0x80040206u, &height},
    };
    // SetBox must throw on every row; reaching ADD_FAILURE means a bad box was taken.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.l << "," << c.t << "," << c.w << "," << c.h);
        try {
            box_->SetBox(c.l, c.t, c.w, c.h);
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.number()), c.number);
            EXPECT_EQ(e.source(), "ClipBox");
            EXPECT_EQ(e.description(), *c.description);
        }
        // Every rejection leaves region, box, line positions, bounds and rectangles exactly as
        // before, so no check runs after a partial change.
        EXPECT_EQ(BoxState::Of(*box_), before);
    }
}

TEST_F(ClipBoxTest, SetBoxAcceptsTheWholeRegionAndTheSmallestBox) {
    SetUpRegion();
    const QPoint c = Corner();
    // Both extremes fit exactly: 0 + 320 = 320 and 318 + 2 = 320.
    box_->SetBox(0, 0, 320, 240);
    EXPECT_EQ(box_->BoxWidth(), 320);
    EXPECT_EQ(box_->BoxHeight(), 240);
    box_->SetBox(318, 238, 2, 2);
    // The order is left, top, right, bottom. The right line is at 318 + 2 - 1 = 319, the last
    // column, and the bottom at 238 + 2 - 1 = 239.
    EXPECT_EQ(BoxState::Of(*box_).positions,
              (std::array<int, 4>{c.x() + 318, c.y() + 238, c.x() + 319, c.y() + 239}));
    EXPECT_EQ(ScreenRect(box_->TopLine()), QRect(c.x() + 318, c.y() + 238, 2, 1));
    EXPECT_EQ(ScreenRect(box_->RightLine()), QRect(c.x() + 319, c.y() + 238, 1, 2));
}

TEST_F(ClipBoxTest, SetRegionSizeRejectsTooSmallSizesAndChangesNothing) {
    SetUpRegion();
    box_->SetBox(10, 20, 100, 50);
    const BoxState before = BoxState::Of(*box_);
    struct Case {
        std::int16_t w, h;
        std::uint32_t number;
        const char* description;
    };
    // Width is checked before height: -5 x 1 has both values too small but reports the width
    // number.
    const std::vector<Case> cases = {
        {1, 100, 0x80040201u,
         "Wrong value of RegionWidth is passed to SetRegionSize method. Set RegionWidth >= 2"},
        {-5, 1, 0x80040201u,
         "Wrong value of RegionWidth is passed to SetRegionSize method. Set RegionWidth >= 2"},
        {100, 1, 0x80040202u,
         "Wrong value of RegionHeight is passed to SetRegionSize method. Set RegionHeight >= 2"},
        {100, 0, 0x80040202u,
         "Wrong value of RegionHeight is passed to SetRegionSize method. Set RegionHeight >= 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        try {
            box_->SetRegionSize(c.w, c.h);
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.number()), c.number);
            EXPECT_EQ(e.source(), "ClipBox");
            EXPECT_EQ(e.description(), c.description);
        }
        EXPECT_EQ(BoxState::Of(*box_), before);
    }
}

TEST_F(ClipBoxTest, SetRegionSizeMakesTheBoxTheWholeRegion) {
    SetUpRegion();
    box_->SetBox(10, 20, 100, 50);
    // A 2 x 3 region, the smallest width with a height just above it, replaces the 10, 20, 100 x
    // 50 box with the whole region.
    box_->SetRegionSize(2, 3);
    EXPECT_EQ(
        (std::array<int, 4>{box_->BoxLeft(), box_->BoxTop(), box_->BoxWidth(), box_->BoxHeight()}),
        (std::array<int, 4>{0, 0, 2, 3}));
}

TEST_F(ClipBoxTest, SetRegionCornerMovesEveryLineAndKeepsTheBox) {
    SetUpRegion();
    box_->SetRegionCorner(0, 0);
    box_->SetBox(10, 20, 100, 50);
    // A drag moved the right line 5 pixels: the box follows without a call on it.
    box_->RightLine()->Position = static_cast<std::int16_t>(box_->RightLine()->Position + 5);
    box_->RightLine()->RefreshLine();
    box_->TopLine()->RefreshLine();
    box_->BottomLine()->RefreshLine();
    EXPECT_EQ(box_->BoxWidth(), 105);
    const BoxState before = BoxState::Of(*box_);

    // Moving the corner from 0, 0 to 100, 50 keeps the box relative to the region.
    box_->SetRegionCorner(100, 50);
    const BoxState after = BoxState::Of(*box_);
    EXPECT_EQ(after.region, (std::array<int, 4>{100, 50, 320, 240}));
    EXPECT_EQ(after.box, before.box);
    // Left and right lines move with x, and top and bottom with y. So a left position of 10
    // becomes 110 and a top position of 20 becomes 70.
    const std::array<int, 4> offset = {100, 50, 100, 50};  // left, top, right, bottom
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(after.positions[i], before.positions[i] + offset[i]) << i;
        EXPECT_EQ(after.bounds[i], before.bounds[i] + offset[i]) << i;
        EXPECT_EQ(after.rects[i], before.rects[i].translated(100, 50)) << i;
    }
}

TEST_F(ClipBoxTest, RegionPastTheSixteenBitRangeIsRefusedWithoutChange) {
    SetUpRegion();
    // 32000 is near the 16-bit limit of 32767.
    box_->SetRegionCorner(32000, 100);
    const BoxState before = BoxState::Of(*box_);
    try {
        // 32000 + 1000 = 33000 passes 32767, so the size is refused with the overflow error and
        // not with a geometry error.
        box_->SetRegionSize(1000, 100);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kClipBoxErrOverflow);
        EXPECT_EQ(e.source(), "ClipBox");
    }
    EXPECT_EQ(BoxState::Of(*box_), before);
    // At the 240-high region, 32600 + 240 = 32840 also passes 32767. That corner is refused and
    // the box is left as it was.
    EXPECT_THROW(box_->SetRegionCorner(100, 32600), AppError);
    EXPECT_EQ(BoxState::Of(*box_), before);
}

// The texts of the geometry checks are English in either language; the overflow of our own
// check speaks the user's language.
TEST_F(ClipBoxTest, ErrorsComeInTheUsersLanguage) {
    SetUpRegion();
    // With the corner at 32000, width 1 fails the width check before the sum is computed, while
    // width 1000 reaches the overflow check.
    box_->SetRegionCorner(32000, 100);
    struct Case {
        std::int16_t w, h;
        std::optional<language::Language> installed;
        const char* description;
    };
    const Case cases[] = {
        {1, 100, std::nullopt,
         "Wrong value of RegionWidth is passed to SetRegionSize method. Set RegionWidth >= 2"},
        {1, 100, language::Language::English,
         "Wrong value of RegionWidth is passed to SetRegionSize method. Set RegionWidth >= 2"},
        {1000, 100, std::nullopt, "Переполнение"},
        {1000, 100, language::Language::English, "Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.installed ? " en" : ""));
        // The optional Translations lives only to the end of its iteration, so each row starts
        // without the previous row's language.
        std::optional<language::Translations> texts;
        if (c.installed) texts.emplace(*c.installed);
        try {
            // The geometry text is the same with and without English installed, while the overflow
            // text changes with it.
            box_->SetRegionSize(c.w, c.h);
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), c.description);
        }
    }
}

TEST_F(ClipBoxTest, PropertiesReachTheFourLines) {
    // setParentForm reparents the four lines to the parent form and gives each of them the form as
    // its ParentForm.
    box_->setParentForm(parent_.get());
    // The colour is read with red in the low byte: 0x00 red, 0x80 = 128 green, 0xFF = 255 blue,
    // giving QColor(0, 128, 255).
    box_->setBoxColor(0x00FF8000u);  // blue 255, green 128, red 0
    box_->setEnabled(true);
    EXPECT_EQ(box_->BoxColor(), 0x00FF8000u);
    EXPECT_TRUE(box_->Enabled());
    for (frmLine* line : Lines()) {
        EXPECT_EQ(line->ParentForm(), parent_.get());
        EXPECT_EQ(line->parentWidget(), parent_.get());
        EXPECT_EQ(line->LineColor(), QColor(0, 128, 255));
        EXPECT_TRUE(line->isEnabled());
    }
    // Disabling the box disables every line again.
    box_->setEnabled(false);
    EXPECT_FALSE(box_->Enabled());
    for (frmLine* line : Lines()) {
        EXPECT_FALSE(line->isEnabled());
    }
}

TEST_F(ClipBoxTest, NoLineIsShownBeforeTheFirstSetBoxPlacesIt) {
    box_->setParentForm(parent_.get());
    ShowParent();
    // Visible is recorded at once, but lines without a place stay hidden.
    box_->setVisible(true);
    EXPECT_TRUE(box_->Visible());
    for (frmLine* line : Lines()) {
        EXPECT_FALSE(line->isVisible());
    }
    // SetRegionSize places the lines, and the recorded Visible then shows them.
    box_->SetRegionSize(320, 240);
    for (frmLine* line : Lines()) {
        EXPECT_TRUE(line->isVisible());
    }
}

TEST_F(ClipBoxTest, VisibleShowsAndHidesTheLinesAndFocusesAVisibleParent) {
    // The edit holds the focus first, so a move of focus to the parent can be seen.
    auto* edit = new QLineEdit(parent_.get());
    ShowParent();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    box_->SetRegionSize(320, 240);

    // Without a parent form the lines show and no focus moves.
    box_->setVisible(true);
    EXPECT_TRUE(box_->Visible());
    for (frmLine* line : Lines()) {
        EXPECT_TRUE(line->isVisible());
    }
    EXPECT_TRUE(edit->hasFocus());
    box_->setVisible(false);
    EXPECT_FALSE(box_->Visible());
    for (frmLine* line : Lines()) {
        EXPECT_FALSE(line->isVisible());
    }

    // With one the lines show over it and it gets the focus.
    box_->setParentForm(parent_.get());
    // With a parent form set, showing the box also gives the parent the focus.
    box_->setVisible(true);
    EXPECT_TRUE(box_->Visible());
    EXPECT_TRUE(box_->LeftLine()->isVisible());
    EXPECT_TRUE(parent_->hasFocus());
    box_->setVisible(false);
    for (frmLine* line : Lines()) {
        EXPECT_FALSE(line->isVisible());
    }
}

TEST_F(ClipBoxTest, ParentFormSetAfterPlacingKeepsTheLinesOnTheirScreenPlace) {
    // The lines are placed at the screen point of the parent's (60, 20) before any parent form
    // exists.
    box_->SetRegionCorner(static_cast<std::int16_t>(Corner().x()),
                          static_cast<std::int16_t>(Corner().y()));
    box_->SetRegionSize(320, 240);
    box_->setVisible(true);
    const BoxState before = BoxState::Of(*box_);
    // Reparenting keeps each line's screen place, so the left line's parent geometry becomes (60,
    // 20).
    box_->setParentForm(parent_.get());
    EXPECT_EQ(BoxState::Of(*box_), before);
    EXPECT_EQ(box_->LeftLine()->geometry(), QRect(60, 20, 1, 240));
    EXPECT_TRUE(box_->Visible());
}

TEST_F(ClipBoxTest, LinesOutliveNoParentDestroyedFirst) {
    SetUpRegion();
    // The parent owns the lines, so the box reports no left line once the parent is gone.
    // Destroying the box afterwards must not delete the lines again.
    parent_.reset();  // takes its child lines with it
    EXPECT_EQ(box_->LeftLine(), nullptr);
    box_.reset();  // must not touch the deleted lines
}

TEST_F(ClipBoxTest, SaveBoxWritesRegionSizeAndBoxInItsSection) {
    SetUpRegion();
    box_->SetBox(10, 20, 100, 50);
    // The section is "ClipBox_" followed by the box name, here empty. All six keys go out in a
    // single write of the store.
    box_->SaveBox();
    const QString section = QStringLiteral("ClipBox_");
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"RegionWidth", "320"}, {"RegionHeight", "240"}, {"BoxLeft", "10"},
        {"BoxTop", "20"},       {"BoxWidth", "100"},     {"BoxHeight", "50"},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(store_.GetSetting("Tarnwick", section, key, "absent"), value) << key;
    }
    EXPECT_EQ(store_.size(), 6);
    EXPECT_EQ(store_.writes(), 1);

    // A dragged box is saved as the lines show it, under the box's own name.
    box_->setBoxName("Cam");
    box_->LeftLine()->Position = static_cast<std::int16_t>(box_->LeftLine()->Position - 4);
    box_->SaveBox();
    EXPECT_EQ(store_.GetSetting("Tarnwick", "ClipBox_Cam", "BoxLeft", "absent"), "6");
    EXPECT_EQ(store_.GetSetting("Tarnwick", "ClipBox_Cam", "BoxWidth", "absent"), "104");
}

TEST_F(ClipBoxTest, FailedSaveKeepsTheWholeOldBox) {
    SetUpRegion();
    box_->SetBox(10, 20, 100, 50);
    box_->SaveBox();
    // A new box differs from the saved one in every value, so a partial write would show.
    box_->SetBox(30, 40, 60, 70);
    store_.setFailWrites(true);
    try {
        box_->SaveBox();
        ADD_FAILURE() << "a failed save reported as done";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrSettingsWrite);
    }
    store_.setFailWrites(false);
    // BoxLeft and BoxHeight still hold the first save's 10 and 50, so the failed save wrote no
    // key.
    EXPECT_EQ(store_.GetSetting("Tarnwick", "ClipBox_", "BoxLeft", ""), "10");
    EXPECT_EQ(store_.GetSetting("Tarnwick", "ClipBox_", "BoxHeight", ""), "50");
    // The store is usable again: the next save writes the new box.
    box_->SaveBox();
    EXPECT_EQ(store_.GetSetting("Tarnwick", "ClipBox_", "BoxLeft", ""), "30");
    EXPECT_EQ(store_.GetSetting("Tarnwick", "ClipBox_", "BoxHeight", ""), "70");
}

TEST_F(ClipBoxTest, RestoreBoxAppliesOnlyAValidSavedBox) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> saved;
        std::array<int, 4> box;  // expected afterwards; the box starts as 10, 20, 100 x 50
    };
    const std::vector<Case> cases = {
        {"nothing saved", {}, {10, 20, 100, 50}},
        {"saved region width 0",
         {{"RegionWidth", "0"},
          {"RegionHeight", "240"},
          {"BoxLeft", "5"},
          {"BoxTop", "5"},
          {"BoxWidth", "20"},
          {"BoxHeight", "20"}},
         {10, 20, 100, 50}},
        {"saved region height no number",
         {{"RegionWidth", "320"},
          {"RegionHeight", "abc"},
          {"BoxLeft", "5"},
          {"BoxTop", "5"},
          {"BoxWidth", "20"},
          {"BoxHeight", "20"}},
         {10, 20, 100, 50}},
        {"saved box does not fit",
         {{"RegionWidth", "320"},
          {"RegionHeight", "240"},
          {"BoxLeft", "300"},
          {"BoxTop", "0"},
          {"BoxWidth", "100"},
          {"BoxHeight", "50"}},
         {10, 20, 100, 50}},
        {"valid box",
         {{"RegionWidth", "320"},
          {"RegionHeight", "240"},
          {"BoxLeft", "5"},
          {"BoxTop", "6"},
          {"BoxWidth", "70"},
          {"BoxHeight", "80"}},
         {5, 6, 70, 80}},
        {"other region size is not compared",
         {{"RegionWidth", "640"},
          {"RegionHeight", "480"},
          {"BoxLeft", "5"},
          {"BoxTop", "6"},
          {"BoxWidth", "70"},
          {"BoxHeight", "80"}},
         {5, 6, 70, 80}},
        {"box keys absent: the whole region",
         {{"RegionWidth", "320"}, {"RegionHeight", "240"}},
         {0, 0, 320, 240}},
        {"box height no number reads 0 and does not fit",
         {{"RegionWidth", "320"},
          {"RegionHeight", "240"},
          {"BoxLeft", "5"},
          {"BoxTop", "6"},
          {"BoxWidth", "70"},
          {"BoxHeight", "x"}},
         {10, 20, 100, 50}},
        {"lenient decimal numbers, halves rounded to even",
         {{"RegionWidth", " 320 px"},
          {"RegionHeight", "2.4e2"},
          {"BoxLeft", "12.5"},
          {"BoxTop", "&H10"},
          {"BoxWidth", "13.5"},
          {"BoxHeight", "20abc"}},
         {12, 0, 14, 20}},
        {"hexadecimal text is no decimal number: region width 0",
         {{"RegionWidth", "&H140"},
          {"RegionHeight", "240"},
          {"BoxLeft", "5"},
          {"BoxTop", "6"},
          {"BoxWidth", "70"},
          {"BoxHeight", "80"}},
         {10, 20, 100, 50}},
        {"region beyond 16 bits",
         {{"RegionWidth", "70000"},
          {"RegionHeight", "240"},
          {"BoxLeft", "5"},
          {"BoxTop", "6"},
          {"BoxWidth", "70"},
          {"BoxHeight", "80"}},
         {10, 20, 100, 50}},
        {"box value beyond 16 bits",
         {{"RegionWidth", "320"},
          {"RegionHeight", "240"},
          {"BoxLeft", "65541"},
          {"BoxTop", "6"},
          {"BoxWidth", "70"},
          {"BoxHeight", "80"}},
         {10, 20, 100, 50}},
    };
    // Each row gets a fresh store and box with the 320 x 240 region at 100, 50 and the box at 10,
    // 20, 100 x 50. A refused restore then leaves that box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettingsStore store;
        for (const auto& [key, value] : c.saved)
            store.SaveSetting("Tarnwick", "ClipBox_", key, value);
        // Numbers are read leniently. " 320 px" gives 320, "2.4e2" gives 240, and "20abc" gives
        // 20. "12.5" rounds to 12 and "13.5" to 14. "&H10", "x" and "abc" read as 0.
        ClipBox box(store);
        box.SetRegionCorner(100, 50);
        box.SetRegionSize(320, 240);
        box.SetBox(10, 20, 100, 50);
        // The saved region size must be at least 2 and within 16 bits, and the saved box must fit
        // the current region. A region of 640 x 480 is not compared with the current one. When the
        // box keys are absent, the box becomes the whole region.
        box.RestoreBox();
        const std::array<int, 4> actual = {box.BoxLeft(), box.BoxTop(), box.BoxWidth(),
                                           box.BoxHeight()};
        EXPECT_EQ(actual, c.box);
        // RestoreBox never changes the region: it stays 320 x 240 in every row.
        EXPECT_EQ(box.RegionWidth(), 320);
        EXPECT_EQ(box.RegionHeight(), 240);
    }
}

TEST_F(ClipBoxTest, SavedBoxComesBackAfterTheRegionIsResized) {
    // The caller's order when the picture is sized: save, set the region size, restore.
    SetUpRegion();
    box_->SetBox(10, 20, 100, 50);
    box_->SaveBox();
    // Setting the region size makes the box the whole new region, 640 wide, until RestoreBox runs.
    box_->SetRegionSize(640, 480);
    EXPECT_EQ(box_->BoxWidth(), 640);
    box_->RestoreBox();
    EXPECT_EQ(
        (std::array<int, 4>{box_->BoxLeft(), box_->BoxTop(), box_->BoxWidth(), box_->BoxHeight()}),
        (std::array<int, 4>{10, 20, 100, 50}));
    // On a picture too small for it the box stays the whole region.
    box_->SetRegionSize(100, 60);
    box_->RestoreBox();
    EXPECT_EQ(
        (std::array<int, 4>{box_->BoxLeft(), box_->BoxTop(), box_->BoxWidth(), box_->BoxHeight()}),
        (std::array<int, 4>{0, 0, 100, 60}));
}

}  // namespace
}  // namespace tarnwick::testing
