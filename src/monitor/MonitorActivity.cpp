#include "monitor/MonitorActivity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/AppError.h"
#include "monitor/ActivityFile.h"
#include "monitor/ActivityMqtt.h"
#include "monitor/CameraWatchdog.h"
#include "monitor/mMonitor.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

// The captions of a disk short of its floor, held while it lasts: nothing is recorded, or
// recordings go on below the floor. The activity log keeps them as written, whatever the
// user's language: scripts and other readers of the log look for the same words.
constexpr const char* kDiskCaption =
    QT_TRANSLATE_NOOP("tarnwick::MonitorActivity", "мало места на диске, запись не ведётся");
constexpr const char* kDiskLowCaption =
    QT_TRANSLATE_NOOP("tarnwick::MonitorActivity", "мало места на диске");

QString DiskCaption() {
    return QCoreApplication::translate("tarnwick::MonitorActivity", kDiskCaption);
}
QString DiskLowCaption() {
    return QCoreApplication::translate("tarnwick::MonitorActivity", kDiskLowCaption);
}

// The caption of a broker that does not answer, held while the outage lasts.
QString OutageCaption(const QString& broker) {
    return QCoreApplication::translate("tarnwick::MonitorActivity",
                                       "нет связи с брокером MQTT %1, наблюдение продолжается")
        .arg(broker);
}

}  // namespace

MonitorActivity::MonitorActivity(std::function<void(const QString&)> caption)
    : caption_(std::move(caption)),
      settings_(DefaultRecordingSettings(RecordingReader::Program)),
      tracker_(QString(), [this](const std::string& text) {
          Report(QString::fromStdString(text), QString::fromStdString(text));
      }) {}

void MonitorActivity::Load(const SettingsStore& store, const QLocale& locale) {
    settings_ = LoadRecordingSettings(store, locale, RecordingReader::Program);
    const QString log =
        settings_.ActivityLog.isEmpty() ? DefaultActivityLogPath() : settings_.ActivityLog;
    tracker_ = ActivityTracker(log, [this](const std::string& text) {
        Report(QString::fromStdString(text), QString::fromStdString(text));
    });
    notices_.SetOn(settings_.Notify != 0);
    tracker_.AddListener(notices_.Listener());
    LoadMqtt(store);
}

namespace {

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
                // An outage holds the caption while it lasts; once the broker answers again
                // the caption is whatever the recording holds (or the program's own).
                const bool outage = note == MqttPublisher::Note::Outage;
                const QString text = OutageCaption(broker);
                QMetaObject::invokeMethod(
                    context,
                    [this, text, outage] {
                        outage_ = outage ? text : QString();
                        if (caption_) caption_(HeldCaption());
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
    // A new run: its own box, and nothing held from the last one.
    boxText_.clear();
    boxTaken_ = false;
    belowFloorTold_ = false;
    Release();
    const double rate = fps > 0 ? fps : sourceFps;
    ring_.Reset(PreActivityFrames::CapacityFor(settings_.PreSeconds, rate), dib,
                MicroSecPerFrame(fps));
}

bool MonitorActivity::AfterDecision(const MotionEngine& engine, const VIDEOHDR* frame, DateTime now,
                                    bool recording, bool willRecord) {
    const std::uint8_t* data = frame != nullptr ? frame->lpData : nullptr;
    now_ = now;
    attention_ = engine.AttentionOn;
    if (attention_) {
        if (tracker_.OnActiveFrame(engine, data, now) && !willRecord) tracker_.Announce();
    } else {
        refused_ = false;
        // Its line is written now, naming the recording that is being finished: the recording's
        // return can come much later (a box opened meanwhile holds it), after later events.
        tracker_.Finish();
    }
    // Checked on every recorded frame: a frame takes far more time than one statvfs.
    bool endRecording = false;
    if (recording && !refused_) {
        switch (guard_.RoomToRecord(recording_)) {
            case DiskGuard::Room::Floor:
                break;
            case DiskGuard::Room::BelowFloor:
                TellBelowFloor();
                break;
            case DiskGuard::Room::None:
                Refuse(true);
                endRecording = true;
                break;
        }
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
    switch (guard_.RoomToRecord(captureFile)) {
        case DiskGuard::Room::Floor:
            if (held_ == DiskCaption() || held_ == DiskLowCaption()) Release();
            return true;
        case DiskGuard::Room::BelowFloor:
            if (held_ == DiskCaption()) Release();
            TellBelowFloor();
            return true;
        case DiskGuard::Room::None:
            break;
    }
    Refuse(false);
    // The activity goes unrecorded, and is announced as such: no recording will announce it.
    tracker_.Announce();
    return false;
}

void MonitorActivity::Refuse(bool running) {
    refused_ = true;
    ring_.Clear();
    const QString text =
        running ? QCoreApplication::translate(
                      "tarnwick::MonitorActivity",
                      "Запись активности остановлена: на диске с папкой %1 свободно меньше %2 МБ, "
                      "а удаление старых записей Tarnwick столько места не освободит.\r\n"
                      "Наблюдение продолжается.")
                : QCoreApplication::translate(
                      "tarnwick::MonitorActivity",
                      "Активность не записана: на диске с папкой %1 свободно меньше %2 МБ, "
                      "а удаление старых записей Tarnwick столько места не освободит.\r\n"
                      "Наблюдение продолжается.");
    Report(DiskCaption(),
           text.arg(QDir::toNativeSeparators(guard_.Folder()),
                    QString::number(guard_.FloorMBytes() / 10.0, 'g', 3)),
           true, QString::fromUtf8(kDiskCaption));
}

void MonitorActivity::TellBelowFloor() {
    // Once per run: every recorded frame asks.
    if (belowFloorTold_) return;
    belowFloorTold_ = true;
    Report(
        DiskLowCaption(),
        QCoreApplication::translate(
            "tarnwick::MonitorActivity",
            "На диске с папкой %1 свободно меньше %2 МБ, а удаление старых записей Tarnwick "
            "столько места не освободит.\r\nЗапись ведётся, пока свободно не меньше %3 МБ.")
            .arg(QDir::toNativeSeparators(guard_.Folder()), QString::number(guard_.FloorMBytes()),
                 QString::number(guard_.FloorMBytes() / 10.0, 'g', 3)),
        false, QString::fromUtf8(kDiskLowCaption));
}

void MonitorActivity::Report(const QString& caption, const QString& text, bool notRecorded,
                             const QString& logged) {
    // Told once while it lasts: the next activity that meets the same cause adds nothing.
    if (caption == held_) return;
    held_ = caption;
    recordingFailed_ = false;
    if (caption_) caption_(held_);
    if (!tracker_.LogPath().isEmpty()) {
        try {
            AppendCameraLog(tracker_.LogPath(), now_,
                            (notRecorded ? QStringLiteral("not recorded: ") : QString()) +
                                (logged.isEmpty() ? caption : logged));
        } catch (const AppError&) {
            // The log that cannot be written is the failure being told.
        }
    }
    notices_.Tell(
        notRecorded
            ? QCoreApplication::translate("tarnwick::MonitorActivity", "Активность не записана")
            : QCoreApplication::translate("tarnwick::MonitorActivity", "Мало места на диске"),
        text);
    if (!boxTaken_ && boxText_.isEmpty()) boxText_ = text;
}

void MonitorActivity::Release() {
    recordingFailed_ = false;
    if (held_.isEmpty()) return;
    held_.clear();
    // A broker outage that still lasts has the caption back.
    if (caption_) caption_(HeldCaption());
}

QString MonitorActivity::TakeBoxText() {
    if (boxText_.isEmpty()) return QString();
    boxTaken_ = true;
    QString text;
    text.swap(boxText_);
    return text;
}

bool MonitorActivity::Record(CapHwnd cap, bool fileOfItsOwn, DateTime start,
                             const std::function<QString()>& sequence) {
    std::string captureFile;
    {
        char name[kCapFilePathSize] = {};
        if (capFileGetCaptureFile(cap, name, sizeof name)) captureFile = name;
    }
    QString target = QString::fromStdString(captureFile);
    // A disk short of its free space floor: the activity is watched but not recorded.
    if (!MayRecord(target)) return false;
    if (fileOfItsOwn) {
        try {
            target = CreateActivityFile(target, start);
        } catch (const AppError& e) {
            failure_ = QString::fromStdString(e.description());
            // No recording will announce the activity: it is announced as not recorded.
            tracker_.Announce();
            Report(failure_, failure_);
            recordingFailed_ = true;
            return false;
        }
        capFileSetCaptureFile(cap, target.toUtf8().constData());
    }
    lastRecording_ = target;
    RecordingBegins(cap, target, fileOfItsOwn);
    const QString error = sequence ? sequence() : QString();
    if (fileOfItsOwn) capFileSetCaptureFile(cap, captureFile.c_str());
    // A file that holds nothing (a folder missing or read-only, a full disk) is no recording:
    // the log does not name it, and one of our own is not left behind empty.
    const QFileInfo made(target);
    bool kept = made.exists() && made.size() > 0;
    if (fileOfItsOwn && made.exists() && made.size() == 0) kept = !QFile::remove(target);
    RecordingEnded(cap, target, kept);
    if (!error.isEmpty()) {
        failure_ = error;
        Report(error, error);
        recordingFailed_ = true;
    } else if (kept && recordingFailed_) {
        Release();
    }
    return true;
}

QString MonitorActivity::TakeFailure() {
    QString failure;
    failure.swap(failure_);
    return failure;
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
        Report(QString::fromStdString(e.description()), QString::fromStdString(e.description()));
    }
}

void MonitorActivity::Stop() {
    tracker_.Finish();
}

}  // namespace tarnwick
