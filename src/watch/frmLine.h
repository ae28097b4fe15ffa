// One edge line of the watch box: a one-pixel window that the user drags across its own axis.
//
// Position and PosBound are screen pixels. With a parent form the line is a child widget laid
// over the form and maps its screen position into the form when it places itself; without one
// it is a borderless tool window placed on the screen directly.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace tarnwick {

class frmLine : public QWidget {
    Q_OBJECT

public:
    // Line types: 0 left, 1 right (vertical), 2 top, 3 bottom (horizontal).
    enum : std::int32_t { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

    frmLine();
    ~frmLine() override;

    // The line's screen coordinate: x of a left or right line, y of a top or bottom line.
    std::int16_t Position = 0;
    // The region edge on the line's own side; a drag never takes the line past it.
    std::int16_t PosBound = 0;

    // Stores the type and the neighbours and sets the thickness and pointer shape.
    void InitLine(std::int32_t vLineType, frmLine* flNbMin, frmLine* flNbCent, frmLine* flNbMax);
    // Places and sizes the window from its own and its neighbours' positions.
    void RefreshLine();

    // The window that gets the keyboard focus back after pointer actions. Becomes the
    // line's parent widget; the line keeps its screen place and its shown state.
    QWidget* ParentForm() const { return parentForm_; }
    void setParentForm(QWidget* form);

    // Shows the line, or marks it to be shown when it is first placed: a line that has no
    // place on the screen yet stays off it.
    void ShowLine();
    void HideLine();
    // Whether the line is shown (or will be once placed).
    bool Shown() const { return shown_; }
    bool Placed() const { return placed_; }

    void setLineColor(const QColor& color);
    QColor LineColor() const { return color_; }

    std::int32_t LineType() const { return lineType_; }
    bool Dragging() const { return dragging_; }
    bool IsVertical() const { return lineType_ <= kRight; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint ScreenToParent(const QPoint& screen) const;
    void FocusParent();
    void ShowPlaced();

    bool dragging_ = false;
    bool placed_ = false;
    bool shown_ = false;
    std::int32_t lineType_ = kLeft;
    QPointer<QWidget> parentForm_;
    frmLine* flNbMin_ = nullptr;
    frmLine* flNbCent_ = nullptr;
    frmLine* flNbMax_ = nullptr;
    QColor color_{255, 0, 0};
};

}  // namespace tarnwick
