// The desktop notice of each activity that begins, with its snapshot as the picture: the same
// for the program and tarnwick-detect, hooked into the activity tracker as a listener.
#pragma once

#include <QString>
#include <memory>

#include "monitor/ActivityTracker.h"
#include "platform/DesktopNotifier.h"

namespace tarnwick {

// The notice for an activity that began as `record` says, with its `snapshot` (empty: none).
DesktopNotice ActivityNotice(const ActivityRecord& record, const QString& snapshot);

class ActivityNotices {
public:
    // Notices go to the bus at `busAddress` (the user's session bus unless a test gives its own).
    explicit ActivityNotices(QString busAddress = DesktopNotifier::SessionBusAddress());

    // Notices on or off ("Notify" in section "Recording"). The bus is connected when they are
    // first switched on, at a detector start, so that no frame waits for it.
    void SetOn(bool on);
    bool On() const { return on_; }

    // The listener to add to the tracker; `this` must outlive the tracker.
    ActivityListener Listener();

    // A notice of its own (a failure of the recording features), when notices are on.
    void Tell(const QString& summary, const QString& body);

    // Waits for the notices sent to be answered (see DesktopNotifier::Flush).
    void Flush();

private:
    QString busAddress_;
    bool on_ = false;
    std::unique_ptr<DesktopNotifier> notifier_;
};

}  // namespace tarnwick
