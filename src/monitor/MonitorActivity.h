// Activity recording, the program's side (section "Recording"): where each activity is recorded
// (the capture file, or a file of its own named after it), the disk guard, the frames before the
// activity, the activity log and snapshot, and what is said about them. MotionMonitor owns one
// and calls it at the few points of a run where these happen; everything else stays in the
// tracker and the ring, which tarnwick-detect uses too.
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "capture/mVFW.h"
#include "monitor/ActivityNotices.h"
#include "monitor/ActivityTracker.h"
#include "monitor/DiskGuard.h"
#include "monitor/PreActivityFrames.h"
#include "mqtt/MqttPublisher.h"
#include "settings/RecordingSettings.h"

namespace tarnwick {

class SettingsStore;

class MonitorActivity {
public:
    // `caption` is told the caption held for a failure (empty: none held any more).
    explicit MonitorActivity(std::function<void(const QString&)> caption);

    // At every detector start, after the detector keys: reads sections "Recording" and "MQTT"
    // (a broker named there gets the activities and the camera's state; the connection is kept
    // from one start to the next while the section stays the same). Throws AppError (source
    // "Recording" or "MQTT") naming a bad key or an unsafe password file.
    void Load(const SettingsStore& store, const QLocale& locale);
    const RecordingSettings& Settings() const { return settings_; }

    // The detector leaves state 0: the buffers for frames of `format`, recorded at `fps`
    // (FPS_Capture; 0 takes every frame, at the source's `sourceFps`).
    void Start(const BITMAPINFOHEADER& format, std::int16_t fps, double sourceFps);

    // Each frame after the decision. `recording`: the frame belongs to a running recording (an
    // activity that ends in it is finished on that frame, its line naming the recording);
    // `willRecord`: an activity is recorded (DoCapture), so it is announced with its file. True
    // when the running recording must end because the disk guard cannot keep its floor.
    bool AfterDecision(const MotionEngine& engine, const VIDEOHDR* frame, DateTime now,
                       bool recording, bool willRecord);

    // Before a recording into `target` (the capture file, or the new file's folder and name
    // for one of its own): the disk guard makes room among our recordings beside
    // `captureFile`. False when it cannot: the activity is then not recorded.
    bool MayRecord(const QString& captureFile);
    // The disk ran short during this activity: it is not recorded again until it ends, and the
    // detector watches on.
    bool RecordingRefused() const { return refused_; }

    // A failure of the recording features (the disk guard, the recording's file, the log, the
    // snapshot), told once while it lasts: its caption is held (not replaced by the capture's
    // status) until the cause ends, a line of the activity log says that the activity was not
    // recorded and why, a desktop notice says it, and the first one of a run waits for the
    // run's one message box.
    // `notRecorded`: the failure leaves the activity unrecorded (the log line says so).
    // `logged`: what the log line says when it is not the caption (a caption of fixed words,
    // which the log keeps untranslated).
    void Report(const QString& caption, const QString& text, bool notRecorded = true,
                const QString& logged = QString());
    // The cause of the held caption has ended (space came back, a recording was made).
    void Release();
    // The caption held now: a failure of the recording, else a broker outage that lasts (the
    // connection and its outage outlive a run; the next run holds the caption again).
    const QString& HeldCaption() const { return held_.isEmpty() ? outage_ : held_; }
    // The text for the run's one message box, once per run (empty when there is none, or when
    // the run had its box).
    QString TakeBoxText();
    // The disk guard's free space query (statvfs unless replaced; tests hand in their own).
    void SetFreeSpaceQuery(DiskGuard::FreeSpace query) { guard_ = DiskGuard(std::move(query)); }

    // The recording of the activity that is on: picks its file (the capture file of `cap`, or
    // with `fileOfItsOwn` a new one named after it and `start`), lets the disk guard make room,
    // then runs `sequence` (the capture sequence, which returns when the recording has ended,
    // with the capture's error when it failed). False when nothing was recorded: the disk guard
    // refused (RecordingRefused) or the file could not be made; TakeFailure then says why, as
    // it does for a capture that failed.
    bool Record(CapHwnd cap, bool fileOfItsOwn, DateTime start,
                const std::function<QString()>& sequence);
    // Why the last Record made no recording or its capture failed, once (empty: it did not).
    QString TakeFailure();
    // The file of the last activity recording (empty before the first).
    const QString& LastRecording() const { return lastRecording_; }

    // Around the recording's capture sequence: the file is made (`path`; the snapshot goes
    // beside it when it is a file of its own), the frames before the activity are handed to
    // the capture window, then the sequence has returned (`kept`: the file holds frames).
    void RecordingBegins(CapHwnd cap, const QString& path, bool fileOfItsOwn);
    void RecordingEnded(CapHwnd cap, const QString& path, bool kept);

    // A line about the camera in the activity log ("camera lost", "camera back", ...); a
    // failure to write it is shown as the log's other failures are.
    void LogCamera(DateTime at, const QString& state);

    // The detector stops: an activity still on is ended.
    void Stop();

    ActivityTracker& Tracker() { return tracker_; }
    PreActivityFrames& PreFrames() { return ring_; }

private:
    void Refuse(bool running);
    // Deleting cannot keep the disk's floor, and recordings go on below it: said once per run.
    void TellBelowFloor();

    void LoadMqtt(const SettingsStore& store);

    std::function<void(const QString&)> caption_;
    RecordingSettings settings_;
    // The publisher's notes come on its network thread: they reach `caption_` through the
    // event loop, and are dropped once this context has gone.
    std::unique_ptr<QObject> mqttContext_;
    std::unique_ptr<MqttPublisher> mqtt_;
    ActivityNotices notices_;  // before the tracker, whose listener it is
    ActivityTracker tracker_;
    PreActivityFrames ring_;
    DiskGuard guard_;
    bool attention_ = false;
    bool refused_ = false;
    QString held_;     // the caption held for a failure
    QString outage_;   // the caption of a broker outage while it lasts
    QString boxText_;  // the first failure's text of the run, for its box
    bool boxTaken_ = false;
    bool recordingFailed_ = false;  // the held caption is a recording's failure
    bool belowFloorTold_ = false;
    DateTime now_ = 0;   // the time of the last frame
    QString recording_;  // the file being recorded
    QString lastRecording_;
    QString failure_;
};

}  // namespace tarnwick
