#include "monitor/CameraSupervisor.h"

#include <QCoreApplication>
#include <QWidget>

#include "platform/SettingsStore.h"
#include "platform/capture/FileDriver.h"

namespace tarnwick {

namespace {

// How often the camera is looked at when no frame wakes the monitor loop (a recording holds the
// loop, and a silent camera sends no frame that could end it).
constexpr int kCameraCheckMs = 250;

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The caption of a camera that lost its picture, in the user's language (the activity log keeps
// its own words for the same states).
QString Caption(CameraHealth health) {
    switch (health) {
        case CameraHealth::Lost:
            return QCoreApplication::translate("tarnwick::CameraSupervisor", "нет кадров с камеры");
        case CameraHealth::Frozen:
            return QCoreApplication::translate("tarnwick::CameraSupervisor",
                                               "изображение с камеры застыло");
        case CameraHealth::Delivering:
            break;
    }
    return QString();
}

}  // namespace

// One reconnection: the driver made on the UI thread, opened and started on the worker.
struct CameraSupervisor::Attempt {
    int index = -1;
    std::unique_ptr<CaptureDriver> driver;
    QString failure;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

CameraSupervisor::CameraSupervisor(Hooks hooks, std::function<std::int64_t()> steadyMs)
    : hooks_(std::move(hooks)),
      watchdog_(steadyMs ? std::move(steadyMs) : std::function<std::int64_t()>(SteadyMs)),
      context_(std::make_unique<QObject>()) {
    timer_.setInterval(kCameraCheckMs);
    QObject::connect(&timer_, &QTimer::timeout, context_.get(), [this] { Tick(); });
}

CameraSupervisor::~CameraSupervisor() {
    Cancel();
}

void CameraSupervisor::SetClock(std::function<std::int64_t()> steadyMs) {
    watchdog_ =
        CameraWatchdog(steadyMs ? std::move(steadyMs) : std::function<std::int64_t()>(SteadyMs));
}

void CameraSupervisor::Start(int timeoutSeconds, bool soundAlarm) {
    Cancel();
    soundAlarm_ = soundAlarm;
    watchdog_.Start(timeoutSeconds);
    running_ = true;
    if (watchdog_.Enabled()) timer_.start();
}

void CameraSupervisor::Stop() {
    running_ = false;
    timer_.stop();
    Cancel();
    if (watchdog_.Health() != CameraHealth::Delivering) SetCaption(QString());
    watchdog_.Stop();
}

void CameraSupervisor::OnFrame(bool samePicture) {
    if (watchdog_.Enabled()) watchdog_.OnFrame(samePicture);
}

void CameraSupervisor::Watch(bool watching) {
    if (!running_) return;
    const CameraEvent event = watchdog_.Check();
    if (event != CameraEvent::None) {
        const QString state = event == CameraEvent::Back
                                  ? QString::fromLatin1(kCameraBackText)
                                  : QString::fromLatin1(CameraHealthText(watchdog_.Health()));
        if (hooks_.log) hooks_.log(state);
        SetCaption(event == CameraEvent::Back ? QString() : Caption(watchdog_.Health()));
        if (event != CameraEvent::Back && soundAlarm_ && hooks_.alarm) hooks_.alarm();
    }
    // A recording holds the driver; it is reconnected once the detector watches again.
    if (watching && attempt_ == nullptr && watchdog_.ReconnectDue()) BeginReconnect();
}

void CameraSupervisor::Tick() {
    if (!running_) return;
    if (hooks_.recording && hooks_.recording()) {
        Watch(false);
        // A lost camera ends the recording (complete) so that the loop can reconnect it.
        if (watchdog_.Health() == CameraHealth::Lost) capCaptureStop(hooks_.capture());
    } else {
        ShowCaption();
    }
}

void CameraSupervisor::BeginReconnect() {
    const CapHwnd cap = hooks_.capture ? hooks_.capture() : nullptr;
    if (cap == nullptr || cap->driverIndex() < 0) return;
    const auto& list = cap->service().drivers();
    const int index = cap->driverIndex();
    if (index >= static_cast<int>(list.size()) || !list[index].create) return;
    auto attempt = std::make_shared<Attempt>();
    attempt->index = index;
    // Made here: a driver reads what it remembers from the settings store, which lives on this
    // thread. Only its open and start go to the worker.
    try {
        attempt->driver = list[index].create();
    } catch (...) {
        return;
    }
    if (!attempt->driver) return;
    // The driver in place goes first: a source that holds a device or a local port (a stream
    // listened for on UDP) would otherwise find it taken by the connection it replaces.
    cap->driverRelease();
    if (auto* file = dynamic_cast<FileDriver*>(attempt->driver.get())) {
        const std::chrono::milliseconds limit = openLimit_;
        file->setOpenInterrupt([cancelled = attempt->cancelled, limit](FfmpegInterrupt& i) {
            if (limit.count() > 0) i.setWaitLimit(limit);
            i.setPredicate([cancelled] { return cancelled->load(); });
        });
    }
    ++begun_;
    attempt_ = attempt;
    QObject* context = context_.get();
    worker_ = std::thread([this, attempt, context] {
        attempt->failure = CaptureWindow::startDriver(*attempt->driver);
        QMetaObject::invokeMethod(
            context, [this, attempt] { Finish(attempt); }, Qt::QueuedConnection);
    });
}

void CameraSupervisor::Finish(const std::shared_ptr<Attempt>& attempt) {
    if (attempt != attempt_) return;  // cancelled and joined already
    if (worker_.joinable()) worker_.join();
    attempt_.reset();
    const CapHwnd cap = hooks_.capture ? hooks_.capture() : nullptr;
    const bool usable = running_ && attempt->failure.isEmpty() && cap != nullptr &&
                        !(hooks_.recording && hooks_.recording()) &&
                        cap->driverIndex() == attempt->index;
    // A failed open leaves the camera as lost as it was: the caption says so, and the next
    // reconnection is due in a few seconds.
    if (!usable || !cap->driverConnect(attempt->index, std::move(attempt->driver))) {
        if (attempt->driver) attempt->driver->close();
        return;
    }
    ++done_;
}

void CameraSupervisor::Cancel() {
    if (attempt_ == nullptr) return;
    // The open gives up at its next interrupt check; the result that may still come is dropped.
    attempt_->cancelled->store(true);
    if (worker_.joinable()) worker_.join();
    if (attempt_->driver) attempt_->driver->close();
    attempt_.reset();
}

void CameraSupervisor::SetCaption(const QString& state) {
    if (hooks_.mainWindow == nullptr) return;
    hooks_.mainWindow->setWindowTitle(state.isEmpty() ? kAppTitle
                                                      : kAppTitle + QStringLiteral(": ") + state);
}

void CameraSupervisor::ShowCaption() {
    if (hooks_.mainWindow == nullptr || watchdog_.Health() == CameraHealth::Delivering) return;
    const QString title = kAppTitle + QStringLiteral(": ") + Caption(watchdog_.Health());
    if (hooks_.mainWindow->windowTitle() != title) hooks_.mainWindow->setWindowTitle(title);
}

}  // namespace tarnwick
