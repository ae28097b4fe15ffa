// Camera supervision while the detector runs: the watchdog's findings shown (caption, activity
// log, alarm), a recording whose camera fell silent ended, and the driver reconnected on a worker
// thread, so that a source that takes seconds to open (a silent network stream) never holds the
// window. The result of an open comes back through the event loop; a stop cancels it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "capture/mVFW.h"
#include "monitor/CameraWatchdog.h"

class QWidget;

namespace tarnwick {

class CameraSupervisor {
public:
    struct Hooks {
        // The capture window (null while there is none).
        std::function<CapHwnd()> capture;
        // The main window, whose caption shows a camera lost or frozen (may be null).
        QWidget* mainWindow = nullptr;
        // A line about the camera for the activity log ("camera lost", "camera back", ...).
        std::function<void(const QString& state)> log;
        // The alarm for a camera that is lost or frozen (called only when it is due).
        std::function<void()> alarm;
        // Whether the activity recording's capture sequence runs now.
        std::function<bool()> recording;
    };

    // `steadyMs`: milliseconds of a steady clock (the system's when empty).
    explicit CameraSupervisor(Hooks hooks, std::function<std::int64_t()> steadyMs = {});
    ~CameraSupervisor();
    CameraSupervisor(const CameraSupervisor&) = delete;
    CameraSupervisor& operator=(const CameraSupervisor&) = delete;

    // The watchdog's clock (set it while the detector is stopped).
    void SetClock(std::function<std::int64_t()> steadyMs);
    // How long one open of a "Video file or stream" source may wait before it gives up (zero: the
    // driver's own limit).
    void SetOpenLimit(std::chrono::milliseconds limit) { openLimit_ = limit; }

    // The detector starts: watching begins (a timeout of 0 or less: nothing is watched);
    // `soundAlarm` whether a loss or freeze sounds the alarm.
    void Start(int timeoutSeconds, bool soundAlarm);
    // The detector stops: a reconnection under way is cancelled and the caption is the
    // program's own again.
    void Stop();

    // A frame went through the detector; `samePicture` when identical to the one before.
    void OnFrame(bool samePicture);
    // The monitor loop's pass: raises and ends "camera lost" and "camera frozen"; while
    // `watching` (no recording holds the driver) a due reconnection is begun off the UI thread.
    void Watch(bool watching);

    CameraHealth Health() const { return watchdog_.Health(); }
    const CameraWatchdog& Watchdog() const { return watchdog_; }
    // A reconnection's open runs on the worker thread now.
    bool Reconnecting() const { return attempt_ != nullptr; }
    // Reconnections begun since the program started, and those that put a new driver in place.
    int ReconnectsBegun() const { return begun_; }
    int ReconnectsDone() const { return done_; }

private:
    struct Attempt;
    void BeginReconnect();
    void Finish(const std::shared_ptr<Attempt>& attempt);
    void Cancel();
    // The caption of a camera still lost or frozen, put back where something else replaced it.
    void ShowCaption();
    void SetCaption(const QString& state);
    void Tick();

    Hooks hooks_;
    CameraWatchdog watchdog_;
    std::chrono::milliseconds openLimit_{0};
    bool running_ = false;
    bool soundAlarm_ = false;
    int begun_ = 0;
    int done_ = 0;
    std::shared_ptr<Attempt> attempt_;
    std::thread worker_;
    // The results of the worker come back through the event loop to this object; with it
    // gone, they are dropped.
    std::unique_ptr<QObject> context_;
    QTimer timer_;
};

}  // namespace tarnwick
