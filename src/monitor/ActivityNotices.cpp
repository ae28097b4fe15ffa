/*
 * Builds the desktop notice of an activity that begins and sends it, along with the program's own
 * notices, through a DesktopNotifier that is created lazily. SetOn must switch notices on before
 * anything is sent, because the notifier only exists from the first switch-on. The listener and
 * Tell both check on_ and the notifier at call time, so switching off silences them without
 * dropping the connection.
 */
#include "monitor/ActivityNotices.h"

#include <QCoreApplication>
#include <QDateTime>

namespace tarnwick {

DesktopNotice ActivityNotice(const ActivityRecord& record, const QString& snapshot) {
    // record.start is read as seconds since the epoch and shown in local time.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(record.start);
    DesktopNotice notice;
    // The summary holds only the time of day, e.g. "14:05:09" for %1; the body repeats the full
    // date and time.
    notice.summary = QCoreApplication::translate("tarnwick::ActivityNotices", "Активность в %1")
                         .arg(start.toString(QStringLiteral("HH:mm:ss")));
    const QString began = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The body depends on whether a recording path is already known when the notice is built,
    // which is at Announce time.
    notice.body =
        record.recording.isEmpty()
            ? QCoreApplication::translate("tarnwick::ActivityNotices", "Началась %1\nНе записана")
                  .arg(began)
            : QCoreApplication::translate("tarnwick::ActivityNotices", "Началась %1\nЗапись: %2")
                  .arg(began, record.recording);
    notice.image = snapshot;
    return notice;
}

ActivityNotices::ActivityNotices(QString busAddress) : busAddress_(std::move(busAddress)) {}

void ActivityNotices::SetOn(bool on) {
    on_ = on;
    // The notifier is made once and kept when notices go off, so switching on again reuses the
    // same bus connection.
    if (on_ && !notifier_) notifier_ = std::make_unique<DesktopNotifier>(busAddress_);
}

ActivityListener ActivityNotices::Listener() {
    // `ended` is null, so the tracker's Finish skips this listener.
    return ActivityListener{[this](const ActivityRecord& record, const QString& snapshot) {
                                if (on_ && notifier_)
                                    notifier_->Notify(ActivityNotice(record, snapshot));
                            },
                            nullptr};
}

void ActivityNotices::Tell(const QString& summary, const QString& body) {
    if (on_ && notifier_) notifier_->Notify(DesktopNotice{summary, body, QString()});
}

void ActivityNotices::Flush() {
    if (notifier_) notifier_->Flush();
}

}  // namespace tarnwick
