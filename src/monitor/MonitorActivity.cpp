#include "monitor/MonitorActivity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "core/AppError.h"
#include "monitor/CameraWatchdog.h"
#include "monitor/mMonitor.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

MonitorActivity::MonitorActivity(std::function<void(const QString&)> problem)
    : problem_(std::move(problem)),
      settings_(DefaultRecordingSettings(RecordingReader::Program)),
      tracker_(QString(), [this](const std::string& text) {
          if (problem_) problem_(QString::fromStdString(text));
      }) {}

void MonitorActivity::Load(const SettingsStore& store, const QLocale& locale) {
    settings_ = LoadRecordingSettings(store, locale, RecordingReader::Program);
    const QString log =
        settings_.ActivityLog.isEmpty() ? DefaultActivityLogPath() : settings_.ActivityLog;
    tracker_ = ActivityTracker(log, [this](const std::string& text) {
        if (problem_) problem_(QString::fromStdString(text));
    });
    notices_.SetOn(settings_.Notify != 0);
    tracker_.AddListener(notices_.Listener());
    LoadMqtt(store);
}

namespace {

MqttActivity MqttEvent(const ActivityRecord& r, const QString& snapshot) {
    MqttActivity a;
    a.start = r.start;
    a.end = r.end;
    a.recording = r.recording.toStdString();
    a.snapshot = snapshot.toStdString();
    a.peakAreaPercent = r.peakAreaPercent;
    a.peakSizePercent = r.peakSizePercent;
    return a;
}

bool SameBroker(const MqttConfig& a, const MqttConfig& b) {
    return a.host == b.host && a.port == b.port && a.tls == b.tls && a.caFile == b.caFile &&
           a.username == b.username && a.password == b.password && a.topicPrefix == b.topicPrefix &&
           a.camera == b.camera;
}

}  // namespace

void MonitorActivity::LoadMqtt(const SettingsStore& store) {
    const MqttSettings settings = LoadMqttSettings(store);
    if (!settings.On()) {
        mqtt_.reset();
        return;
    }
    // The program has no source name of its own to tell cameras apart: two programs on one
    // machine name their cameras in "Camera".
    MqttConfig config = MakeMqttConfig(settings, LocalHostName(), "tarnwick");
    config.version = QCoreApplication::applicationVersion().toStdString();
    if (!mqtt_ || !SameBroker(mqtt_->Config(), config)) {
        mqtt_.reset();
        if (!mqttContext_) mqttContext_ = std::make_unique<QObject>();
        QObject* context = mqttContext_.get();
        const QString broker =
            QString::fromStdString(config.host) + QLatin1Char(':') + QString::number(config.port);
        mqtt_ = std::make_unique<MqttPublisher>(
            std::move(config),
            [this, context, broker](MqttPublisher::Note note, const std::string&) {
                const QString text =
                    note == MqttPublisher::Note::Outage
                        ? QStringLiteral("нет связи с брокером MQTT %1, наблюдение продолжается")
                              .arg(broker)
                        : QStringLiteral("связь с брокером MQTT %1 восстановлена").arg(broker);
                QMetaObject::invokeMethod(
                    context,
                    [this, text] {
                        if (problem_) problem_(text);
                    },
                    Qt::QueuedConnection);
            });
    }
    tracker_.AddListener(ActivityListener{[this](const ActivityRecord& r, const QString& snapshot) {
                                              if (mqtt_)
                                                  mqtt_->ActivityStarted(MqttEvent(r, snapshot));
                                          },
                                          [this](const ActivityRecord& r) {
                                              if (mqtt_)
                                                  mqtt_->ActivityEnded(
                                                      MqttEvent(r, tracker_.Snapshot()));
                                          }});
}

void MonitorActivity::Start(const BITMAPINFOHEADER& format, std::int16_t fps, double sourceFps) {
    const DibFormat dib{format.biWidth, format.biHeight < 0 ? -format.biHeight : format.biHeight,
                        format.biBitCount};
    tracker_.Start(dib);
    const double rate = fps > 0 ? fps : sourceFps;
    ring_.Reset(PreActivityFrames::CapacityFor(settings_.PreSeconds, rate), dib,
                MicroSecPerFrame(fps));
}

bool MonitorActivity::AfterDecision(const MotionEngine& engine, const VIDEOHDR* frame, DateTime now,
                                    bool recording, bool willRecord) {
    const std::uint8_t* data = frame != nullptr ? frame->lpData : nullptr;
    attention_ = engine.AttentionOn;
    if (attention_) {
        if (tracker_.OnActiveFrame(engine, data, now) && !willRecord) tracker_.Announce();
    } else {
        refused_ = false;
        if (!recording) tracker_.Finish();
    }
    // Checked on every recorded frame: a frame takes far more time than one statvfs.
    bool endRecording = false;
    if (recording && !refused_ && !guard_.MakeRoom(recording_)) {
        Refuse(true);
        endRecording = true;
    }
    // Frames that are not recorded wait in the ring for the next recording.
    if (!recording && data != nullptr && frame->dwBytesUsed >= ring_.FrameBytes()) {
        ring_.Offer(data, static_cast<std::int64_t>(frame->dwTimeCaptured) * 1000);
    }
    return endRecording;
}

bool MonitorActivity::MayRecord(const QString& captureFile) {
    const QFileInfo info(captureFile);
    guard_.Configure(info.absolutePath(), info.completeBaseName(), settings_.KeepFreeMBytes);
    if (guard_.MakeRoom(captureFile)) return true;
    Refuse(false);
    // The activity goes unrecorded, and is announced as such: no recording will announce it.
    tracker_.Announce();
    return false;
}

void MonitorActivity::Refuse(bool running) {
    refused_ = true;
    ring_.Clear();
    diskMessage_ = (running ? QStringLiteral("Запись активности остановлена")
                            : QStringLiteral("Активность не записана")) +
                   QStringLiteral(
                       ": на диске с папкой %1 свободно меньше %2 МБ, а старых записей Tarnwick "
                       "для удаления там не осталось.\r\nНаблюдение продолжается.")
                       .arg(QDir::toNativeSeparators(guard_.Folder()))
                       .arg(guard_.FloorMBytes());
    if (problem_) problem_(QStringLiteral("мало места на диске, запись не ведётся"));
}

QString MonitorActivity::TakeDiskMessage() {
    QString message;
    message.swap(diskMessage_);
    return message;
}

void MonitorActivity::RecordingBegins(CapHwnd cap, const QString& path, bool fileOfItsOwn) {
    recording_ = path;
    tracker_.RecordingCreated(path, fileOfItsOwn);
    if (tracker_.Active()) tracker_.Announce();
    if (cap == nullptr || ring_.Size() == 0) return;
    const BITMAPINFOHEADER now = cap->videoFormat();
    const DibFormat dib{now.biWidth, now.biHeight < 0 ? -now.biHeight : now.biHeight,
                        now.biBitCount};
    // Frames of another size than the source's present one are not written.
    if (dib.imageBytes() != ring_.FrameBytes()) {
        ring_.Clear();
        return;
    }
    auto next = std::make_shared<std::size_t>(0);
    cap->setSequenceLeadIn([this, next]() -> const std::uint8_t* {
        return *next < ring_.Size() ? ring_.Frame((*next)++) : nullptr;
    });
}

void MonitorActivity::RecordingEnded(CapHwnd cap, const QString& path, bool kept) {
    recording_.clear();
    if (cap != nullptr) cap->setSequenceLeadIn({});
    ring_.Clear();
    tracker_.RecordingFinished(kept ? path : QString());
    if (!attention_) tracker_.Finish();
}

void MonitorActivity::LogCamera(DateTime at, const QString& state) {
    if (mqtt_) {
        mqtt_->CameraChanged(state == QLatin1String(kCameraBackText) ? MqttCameraState::Back
                             : state == QLatin1String(CameraHealthText(CameraHealth::Frozen))
                                 ? MqttCameraState::Frozen
                                 : MqttCameraState::Lost,
                             at);
    }
    if (tracker_.LogPath().isEmpty()) return;
    try {
        AppendCameraLog(tracker_.LogPath(), at, state);
    } catch (const AppError& e) {
        if (problem_) problem_(QString::fromStdString(e.description()));
    }
}

void MonitorActivity::Stop() {
    tracker_.Finish();
}

}  // namespace tarnwick
