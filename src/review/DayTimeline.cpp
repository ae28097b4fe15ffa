/*
 * Draws one day of the journal's activities as a horizontal strip, with per-hour activity counts
 * above it and the camera's lost or frozen periods in a band below. Reload caches the indices of
 * the activities that overlap the day and counts them by starting hour. Segments turns those
 * activities and the camera periods into pixel spans for the current view, either the whole day or
 * one zoomed hour. Painting and click hit-testing both use Segments, so what is drawn is what can
 * be clicked.
 */
#include "review/DayTimeline.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tarnwick::review {

namespace {

constexpr int kCountsHeight = 16;  // the hour counts' row above the strip
constexpr int kCameraHeight = 8;   // the camera periods' band below it
const QColor kActivity(40, 110, 200);
const QColor kSeen(140, 160, 190);
const QColor kSelected(240, 140, 0);
const QColor kLost(200, 40, 40);
const QColor kFrozen(150, 60, 170);

}  // namespace

DayTimeline::DayTimeline(const Journal& journal, QWidget* parent)
    : QWidget(parent), journal_(journal) {
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SetDay(QDate::currentDate());
}

void DayTimeline::SetDay(const QDate& day) {
    day_ = day;
    Reload();
}

void DayTimeline::SetZoomHour(int hour) {
    // -1 shows the whole day. Any other value is forced into 0..23, so 30 becomes 23.
    zoomHour_ = std::clamp(hour, -1, 23);
    update();
}

void DayTimeline::SetSelected(int index) {
    selected_ = index;
    update();
}

void DayTimeline::Reload() {
    dayStart_ = DayStart(day_);
    // The day ends where the next day starts, not 24 hours later, so a day with a clock change
    // keeps its real length.
    dayEnd_ = DayStart(day_.addDays(1));
    dayActivities_.clear();
    hourCounts_.fill(0);
    const auto& all = journal_.Activities();
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        const Activity& a = all[i];
        // Activities that began the day before but run into it are listed too, because only the
        // overlap is tested.
        if (a.line.end < dayStart_ || a.line.start >= dayEnd_) continue;
        dayActivities_.push_back(i);
        // An activity carried over from the previous day is drawn but counted in no hour.
        if (a.line.start >= dayStart_) {
            // The hour as the clock showed it (a day of a summer-time change has 23 or 25).
            const int hour = QDateTime::fromSecsSinceEpoch(a.line.start).time().hour();
            ++hourCounts_[static_cast<std::size_t>(hour)];
        }
    }
    update();
}

Seconds DayTimeline::ViewStart() const {
    // A zoomed view starts at that hour's clock time on the shown day.
    return zoomHour_ < 0 ? dayStart_ : QDateTime(day_, QTime(zoomHour_, 0)).toSecsSinceEpoch();
}

QRect DayTimeline::StripRect() const {
    return QRect(0, kCountsHeight, width(), height() - kCountsHeight - kCameraHeight - 2);
}

int DayTimeline::XOf(Seconds t) const {
    // The view fraction is clamped to -1%..101%. Spans that run past the view therefore end just
    // beyond its edges instead of at huge coordinates. For example, with a width of 1000 the
    // midpoint maps to 500 and any earlier time maps to at least -10.
    const double share = double(t - ViewStart()) / double(ViewLength());
    return static_cast<int>(std::clamp(share, -0.01, 1.01) * width());
}

std::vector<DayTimeline::Segment> DayTimeline::Segments() const {
    std::vector<Segment> segments;
    const Seconds from = ViewStart();
    const Seconds to = from + ViewLength();
    const auto& all = journal_.Activities();
    for (const int i : dayActivities_) {
        const Activity& a = all[static_cast<std::size_t>(i)];
        if (a.line.end < from || a.line.start >= to) continue;
        const int x0 = XOf(a.line.start);
        // Every span is at least 2 pixels wide, so a very short activity stays visible and
        // clickable.
        segments.push_back({i, x0, std::max(XOf(a.line.end), x0 + 2)});
    }
    for (const CameraPeriod& p : journal_.CameraPeriods()) {
        // A negative `to` marks a camera period that is still open. It is drawn to the view's end,
        // or to its own start if that is later. Index -1 tells these spans apart from activities.
        const Seconds end = p.to < 0 ? std::max(to, p.from) : p.to;
        if (end < from || p.from >= to) continue;
        const int x0 = XOf(p.from);
        segments.push_back({-1, x0, std::max(XOf(end), x0 + 2)});
    }
    return segments;
}

void DayTimeline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect strip = StripRect();
    p.fillRect(rect(), palette().window());
    p.fillRect(strip, palette().base());
    // Hour lines and counts (in the zoomed hour: every ten minutes, and that hour's count).
    p.setPen(palette().mid().color());
    // The whole day gets 24 hour lines and a zoomed hour gets 6 ten-minute lines. Spacing over
    // width-1 puts the last line on the right edge.
    const int ticks = zoomHour_ < 0 ? 24 : 6;
    for (int t = 0; t <= ticks; ++t) {
        const int x = t * (width() - 1) / ticks;
        p.drawLine(x, strip.top(), x, strip.bottom());
    }
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    p.setFont(small);
    p.setPen(palette().text().color());
    if (zoomHour_ < 0) {
        // Each hour's count over a tint as strong as the busiest hour's is full; the hour's
        // number small in the strip's corner.
        const int busiest = std::max(1, *std::max_element(hourCounts_.begin(), hourCounts_.end()));
        for (int h = 0; h < 24; ++h) {
            // Each cell's width is the difference of two rounded boundaries, so the cells tile the
            // width without gaps.
            const QRect cell(h * width() / 24, 0, (h + 1) * width() / 24 - h * width() / 24,
                             kCountsHeight);
            const int n = hourCounts_[static_cast<std::size_t>(h)];
            if (n > 0) {
                QColor tint = kActivity;
                tint.setAlpha(40 + 150 * n / busiest);
                p.fillRect(cell.adjusted(1, 1, -1, 0), tint);
                p.setPen(palette().text().color());
                p.drawText(cell, Qt::AlignCenter, QString::number(n));
            }
            p.setPen(palette().mid().color());
            p.drawText(QRect(cell.left() + 2, strip.top(), cell.width(), strip.height()),
                       Qt::AlignLeft | Qt::AlignTop, QString::number(h));
        }
    } else {
        p.drawText(QRect(0, 0, width(), kCountsHeight), Qt::AlignCenter,
                   tr("%1:00–%2:00, активностей: %3")
                       .arg(zoomHour_, 2, 10, QLatin1Char('0'))
                       .arg(zoomHour_ + 1, 2, 10, QLatin1Char('0'))
                       .arg(hourCounts_[static_cast<std::size_t>(zoomHour_)]));
    }
    const auto& all = journal_.Activities();
    const QRect band(0, strip.bottom() + 2, width(), kCameraHeight);
    for (const Segment& s : Segments()) {
        if (s.index < 0) continue;
        const Activity& a = all[static_cast<std::size_t>(s.index)];
        // Selection takes precedence over the seen colour.
        const QColor colour = s.index == selected_ ? kSelected : a.seen ? kSeen : kActivity;
        p.fillRect(QRect(s.x0, strip.top() + 4, s.x1 - s.x0, strip.height() - 8), colour);
    }
    const Seconds from = ViewStart();
    const Seconds to = from + ViewLength();
    for (const CameraPeriod& c : journal_.CameraPeriods()) {
        const Seconds end = c.to < 0 ? std::max(to, c.from) : c.to;
        if (end < from || c.from >= to) continue;
        const int x0 = XOf(c.from);
        p.fillRect(QRect(x0, band.top(), std::max(XOf(end), x0 + 2) - x0, band.height()),
                   c.state == activitylog::CameraState::Frozen ? kFrozen : kLost);
    }
}

void DayTimeline::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    int best = -1;
    // Only segments within 4 pixels can be hit. A click inside a segment has distance 0, and on a
    // tie the first span found wins.
    int bestDistance = 5;  // pixels: a thin segment can still be hit
    for (const Segment& s : Segments()) {
        if (s.index < 0) continue;
        const int distance = x < s.x0 ? s.x0 - x : x > s.x1 ? x - s.x1 : 0;
        if (distance < bestDistance) {
            best = s.index;
            bestDistance = distance;
        }
    }
    if (best >= 0) emit activityClicked(best);
}

void DayTimeline::mouseDoubleClickEvent(QMouseEvent* event) {
    if (zoomHour_ >= 0 || width() <= 0) return;
    // Maps x to an hour: with a width of 480, x=250 gives 12. The double-click is ignored when
    // already zoomed or when the width is zero, which would divide by zero.
    emit hourChosen(std::clamp(event->position().toPoint().x() * 24 / width(), 0, 23));
}

}  // namespace tarnwick::review
