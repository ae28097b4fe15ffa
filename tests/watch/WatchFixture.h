// A watch box over a plain top-level widget, with helpers to read the whole box state and
// to press, drag and release the pointer on an edge line.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <array>
#include <memory>
#include <ostream>

#include "platform/MemorySettingsStore.h"
#include "watch/ClipBox.h"
#include "watch/frmLine.h"

namespace tarnwick::testing {

// Where a line stands on the screen, in pixels.
inline QRect ScreenRect(const frmLine* line) {
    return QRect(line->mapToGlobal(QPoint(0, 0)), line->size());
}

// Everything a geometry change may touch.
struct BoxState {
    std::array<int, 4> region{};     // left, top, width, height
    std::array<int, 4> box{};        // left, top, width, height
    std::array<int, 4> positions{};  // left, top, right, bottom line Position
    std::array<int, 4> bounds{};     // left, top, right, bottom line PosBound
    std::array<QRect, 4> rects{};    // left, top, right, bottom line on the screen

    static BoxState Of(const ClipBox& b) {
        BoxState s;
        s.region = {b.RegionLeft(), b.RegionTop(), b.RegionWidth(), b.RegionHeight()};
        s.box = {b.BoxLeft(), b.BoxTop(), b.BoxWidth(), b.BoxHeight()};
        const std::array<frmLine*, 4> lines = {b.LeftLine(), b.TopLine(), b.RightLine(),
                                               b.BottomLine()};
        for (int i = 0; i < 4; ++i) {
            s.positions[i] = lines[i]->Position;
            s.bounds[i] = lines[i]->PosBound;
            s.rects[i] = ScreenRect(lines[i]);
        }
        return s;
    }
    bool operator==(const BoxState&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const BoxState& s) {
    auto put = [&](const char* name, const std::array<int, 4>& v) {
        os << name << " " << v[0] << "," << v[1] << "," << v[2] << "," << v[3] << "; ";
    };
    put("region", s.region);
    put("box", s.box);
    put("positions", s.positions);
    put("bounds", s.bounds);
    for (const QRect& r : s.rects) {
        os << "[" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << "]";
    }
    return os;
}

class WatchBoxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        parent_ = std::make_unique<QWidget>();
        parent_->resize(640, 480);
        parent_->move(40, 30);
        box_ = std::make_unique<ClipBox>(store_);
    }
    void TearDown() override {
        box_.reset();
        parent_.reset();
    }

    // Shows the parent as the active window with the box laid over it.
    void ShowParent() {
        parent_->show();
        parent_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(parent_.get()));
    }

    // The region's screen corner: 60, 20 pixels into the parent's client area.
    QPoint Corner() const { return parent_->mapToGlobal(QPoint(60, 20)); }

    // A 320 x 240 region at Corner(), lines on, box shown and enabled.
    void SetUpRegion() {
        box_->setParentForm(parent_.get());
        box_->SetRegionCorner(static_cast<std::int16_t>(Corner().x()),
                              static_cast<std::int16_t>(Corner().y()));
        box_->SetRegionSize(320, 240);
        box_->setVisible(true);
        box_->setEnabled(true);
    }

    // A point in the middle of the line, in the parent window's coordinates.
    QPoint Grip(const frmLine* line) const {
        return line->mapTo(parent_.get(), QPoint(line->width() / 2, line->height() / 2));
    }

    QWindow* Window() const { return parent_->windowHandle(); }

    // The four edge lines in the box's order: top, left, right, bottom.
    std::array<frmLine*, 4> Lines() const {
        return {box_->TopLine(), box_->LeftLine(), box_->RightLine(), box_->BottomLine()};
    }

    // Press on the line, move the pointer to a screen point along the line's axis, release.
    void Drag(frmLine* line, int screenCoordinate) {
        const QPoint grip = Grip(line);
        QTest::mousePress(Window(), Qt::LeftButton, {}, grip);
        QPoint target = parent_->mapToGlobal(grip);
        if (line->IsVertical()) {
            target.setX(screenCoordinate);
        } else {
            target.setY(screenCoordinate);
        }
        const QPoint local = parent_->mapFromGlobal(target);
        QTest::mouseMove(Window(), local);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, local);
    }

    MemorySettingsStore store_;
    std::unique_ptr<QWidget> parent_;
    std::unique_ptr<ClipBox> box_;
};

}  // namespace tarnwick::testing
