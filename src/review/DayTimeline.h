// The day timeline: a 24-hour strip (or one hour of it, zoomed) of the chosen day, with the
// activities as segments, the camera's lost and frozen periods in another colour, and the
// count of activities of each hour above it. A click selects the activity under it.
#pragma once

#include <QDate>
#include <QWidget>
#include <array>
#include <vector>

#include "review/Journal.h"

namespace tarnwick::review {

class DayTimeline : public QWidget {
    Q_OBJECT
public:
    explicit DayTimeline(const Journal& journal, QWidget* parent = nullptr);

    void SetDay(const QDate& day);
    const QDate& Day() const { return day_; }
    // -1: the whole day; 0..23: that hour only.
    void SetZoomHour(int hour);
    int ZoomHour() const { return zoomHour_; }
    void SetSelected(int index);
    // Takes the journal's activities again (after it grew or was read afresh).
    void Reload();

    struct Segment {
        int index;  // the activity's, or -1 for a camera period
        int x0, x1;
    };
    // The segments as drawn at the current width: activities, then camera periods.
    std::vector<Segment> Segments() const;
    const std::array<int, 24>& HourCounts() const { return hourCounts_; }

    QSize sizeHint() const override { return {720, 64}; }

signals:
    void activityClicked(int index);
    void hourChosen(int hour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Seconds ViewStart() const;
    Seconds ViewLength() const { return zoomHour_ < 0 ? 86400 : 3600; }
    int XOf(Seconds t) const;
    QRect StripRect() const;

    const Journal& journal_;
    QDate day_;
    int zoomHour_ = -1;
    int selected_ = -1;
    Seconds dayStart_ = 0;
    Seconds dayEnd_ = 0;
    std::vector<int> dayActivities_;
    std::array<int, 24> hourCounts_{};
};

}  // namespace tarnwick::review
