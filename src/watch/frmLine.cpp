#include "watch/frmLine.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/NumberRules.h"

namespace tarnwick {

namespace {

// A line without a parent form is a borderless tool window: no caption, no task bar entry.
constexpr Qt::WindowFlags kTopLevelFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;

// A screen coordinate in pixels, halves to the even pixel, kept well inside the int range.
int ToPixel(double v) {
    return static_cast<int>(RoundHalfEven(std::clamp(v, -1.0e6, 1.0e6)));
}

}  // namespace

frmLine::frmLine() : QWidget(nullptr, kTopLevelFlags) {
    dragging_ = false;
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(1, 1);
    hide();
}

frmLine::~frmLine() = default;

void frmLine::InitLine(std::int32_t vLineType, frmLine* flNbMin, frmLine* flNbCent,
                       frmLine* flNbMax) {
    lineType_ = vLineType;
    flNbMin_ = flNbMin;
    flNbCent_ = flNbCent;
    flNbMax_ = flNbMax;
    if (vLineType > kRight) {
        resize(width(), 1);
        setCursor(Qt::SizeVerCursor);
    } else {
        resize(1, height());
        setCursor(Qt::SizeHorCursor);
    }
}

QPoint frmLine::ScreenToParent(const QPoint& screen) const {
    if (QWidget* parent = parentWidget()) return parent->mapFromGlobal(screen);
    return screen;
}

void frmLine::RefreshLine() {
    if (flNbMin_ == nullptr || flNbMax_ == nullptr) return;
    const int from = flNbMin_->Position;
    const int length = std::max(1, flNbMax_->Position - from + 1);
    if (IsVertical()) {
        setGeometry(QRect(ScreenToParent(QPoint(Position, from)), QSize(1, length)));
    } else {
        setGeometry(QRect(ScreenToParent(QPoint(from, Position)), QSize(length, 1)));
    }
    placed_ = true;
    if (shown_ && isHidden()) ShowPlaced();
}

void frmLine::ShowPlaced() {
    show();
    // Above the picture and any other child of the form.
    if (parentWidget() != nullptr) raise();
}

void frmLine::ShowLine() {
    shown_ = true;
    if (placed_) ShowPlaced();
}

void frmLine::HideLine() {
    shown_ = false;
    hide();
}

void frmLine::setParentForm(QWidget* form) {
    parentForm_ = form;
    if (form == parentWidget()) return;
    if (form != nullptr) {
        setParent(form, Qt::Widget);
    } else {
        setParent(nullptr, kTopLevelFlags);
    }
    // Reparenting hides the widget and keeps its coordinates: restore the screen place,
    // which shows the line again when it is to be shown.
    if (placed_) RefreshLine();
}

void frmLine::setLineColor(const QColor& color) {
    color_ = color;
    update();
}

void frmLine::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
}

void frmLine::FocusParent() {
    QWidget* form = parentForm_;
    if (form == nullptr) return;
    if (!form->isActiveWindow()) form->activateWindow();
    form->setFocus(Qt::OtherFocusReason);
}

void frmLine::mousePressEvent(QMouseEvent* event) {
    dragging_ = true;
    event->accept();
}

void frmLine::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!dragging_ || flNbCent_ == nullptr) return;

    // The pointer's screen coordinate along the line's axis: the window's own screen
    // position plus the pointer's offset inside it.
    const QPointF global = mapToGlobal(event->position());
    int p = ToPixel(IsVertical() ? global.x() : global.y());

    const int bound = PosBound;
    const int c = flNbCent_->Position;
    if (lineType_ == kLeft || lineType_ == kTop) {
        if (p < bound) {
            p = bound;
        } else if (p >= c) {
            p = c - 1;
        }
    } else {
        if (p > bound) {
            p = bound;
        } else if (p <= c) {
            p = c + 1;
        }
    }

    // Move across the axis only; the length stays, since the neighbours have not moved.
    const QPoint local = ScreenToParent(QPoint(p, p));
    if (IsVertical()) {
        move(local.x(), y());
    } else {
        move(x(), local.y());
    }
    Position = static_cast<std::int16_t>(p);
    if (flNbMin_ != nullptr) flNbMin_->RefreshLine();
    if (flNbMax_ != nullptr) flNbMax_->RefreshLine();
}

void frmLine::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    dragging_ = false;
    FocusParent();
}

void frmLine::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    Position = PosBound;
    FocusParent();
    RefreshLine();
    if (flNbMin_ != nullptr) flNbMin_->RefreshLine();
    if (flNbMax_ != nullptr) flNbMax_->RefreshLine();
}

}  // namespace tarnwick
