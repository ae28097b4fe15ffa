#include "tools/detect/DetectRun.h"

#include <QLocale>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>

#include "core/AppError.h"
#include "core/LocalTime.h"
#include "engine/MotionEngine.h"
#include "monitor/ActivityMqtt.h"
#include "monitor/ActivityNotices.h"
#include "monitor/ActivityTracker.h"
#include "monitor/CameraWatchdog.h"
#include "monitor/DetectorStep.h"
#include "monitor/DiskGuard.h"
#include "monitor/ErrorText.h"
#include "monitor/PreActivityFrames.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSettings.h"
#include "platform/IniSettingsStore.h"
#include "settings/RecordingSettings.h"
#include "tools/detect/ActivityHook.h"
#include "tools/detect/ActivityRecorder.h"
#include "tools/detect/CsvWriter.h"
#include "tools/detect/DetectOptions.h"
#include "tools/detect/DetectSettings.h"
#include "tools/detect/DetectSource.h"
#include "tools/detect/EnglishTexts.h"
#include "tools/detect/StopSignal.h"

namespace tarnwick::detect {

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for a frame may block before the stop flag is looked at again.
constexpr std::chrono::milliseconds kWaitSlice{250};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::int64_t FloorSeconds(std::int64_t micros) {
    std::int64_t seconds = micros / 1000000;
    if (micros % 1000000 < 0) --seconds;
    return seconds;
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", seconds);
    return text;
}

// The frame loop over an opened source.
class DetectLoop {
public:
    DetectLoop(const DetectOptions& options, MotionParameters& params,
               const RecordingSettings& recording, OpenedSource& source, std::FILE* activityOut,
               std::FILE* err, DetectStats& stats, MqttPublisher* mqtt)
        : options_(options),
          params_(params),
          source_(source),
          activityOut_(activityOut),
          err_(err),
          stats_(stats),
          mqtt_(mqtt),
          tracker_(recording.ActivityLog, [this](const std::string& problem) { Failed(problem); }),
          watchdog_([] {
              return std::chrono::duration_cast<std::chrono::milliseconds>(
                         Clock::now().time_since_epoch())
                  .count();
          }) {
        DibFormat dib = source_.driver->format();
        frameBytes_ = dib.imageBytes();
        format_.biWidth = dib.width;
        format_.biHeight = dib.height;
        format_.biBitCount = static_cast<std::int16_t>(dib.bitCount);
        WatchBoxArg box = options_.box.value_or(WatchBoxArg{0, 0, dib.width, dib.height});
        CheckWatchBox(box, dib.width, dib.height);
        box_ =
            WatchRect{static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
                      static_cast<std::int16_t>(box.width), static_cast<std::int16_t>(box.height)};
        if (options_.csv) csv_.emplace(*options_.csv);
        tracker_.Start(dib);
        notices_.SetOn(recording.Notify != 0);
        tracker_.AddListener(notices_.Listener());
        if (options_.onActivity) {
            hook_.emplace(*options_.onActivity, err_, options_.csv && *options_.csv == "-");
            tracker_.AddListener(ActivityListener{
                [this](const ActivityRecord& r, const QString& snapshot) {
                    hook_->Run("start", r.start, r.recording.toStdString(), snapshot.toStdString());
                },
                [this](const ActivityRecord& r) {
                    hook_->Run("end", r.end, r.recording.toStdString(),
                               tracker_.Snapshot().toStdString());
                }});
        }
        if (mqtt_ != nullptr) {
            tracker_.AddListener(
                ActivityListener{[this](const ActivityRecord& r, const QString& snapshot) {
                                     mqtt_->ActivityStarted(MqttEvent(r, snapshot));
                                 },
                                 [this](const ActivityRecord& r) {
                                     mqtt_->ActivityEnded(MqttEvent(r, tracker_.Snapshot()));
                                 }});
        }
        if (options_.recordDir) {
            recorder_.emplace(*options_.recordDir, options_.codec, dib,
                              source_.driver->frameRate());
            // The recording takes every frame of the source, so the ring does too.
            preFrames_.Reset(
                PreActivityFrames::CapacityFor(recording.PreSeconds, source_.driver->frameRate()),
                dib, 0);
            guard_.Configure(QString::fromStdString(*options_.recordDir),
                             QStringLiteral("tarnwick"), recording.KeepFreeMBytes);
        }
        // The same per-frame step as the program's frame callback; no alarm sound here.
        step_ = std::make_unique<DetectorStep>(
            params_, [this] { return box_; },
            [this](int view) { return view >= 0 && view < 5 && options_.viewShown[view]; },
            [this] { return now_; }, nullptr);
        step_->SetFormat(format_);
        step_->SetAfterDecision([this] {
            if (watchdog_.Enabled()) watchdog_.OnFrame(SamePictureAsBefore(step_->Engine()));
            const bool timed = stats_.timeParts;
            const Clock::time_point start = timed ? Clock::now() : Clock::time_point{};
            const double cpuStart = timed ? CpuSeconds(CLOCK_THREAD_CPUTIME_ID) : 0;
            if (csv_) csv_->Write(Row(index_, now_ - firstTime_));
            Activity(index_, frameData_, frameStride_);
            if (timed) {
                outputSeconds_ += SecondsSince(start);
                outputCpuSeconds_ += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
            }
        });
        step_->Start();
        // Cameras are watched: one that stops or freezes is reconnected, the run goes on.
        if (source_.kind == SourceKind::Camera || source_.kind == SourceKind::TestCamera) {
            watchdog_.Start(recording.CameraTimeoutSeconds);
        }
    }

    // Runs to the end of the source, the frame or time limit, or a stop signal. An activity
    // in progress when it ends, also by an error, is ended with its line and its recording.
    void Run() {
        try {
            Scan();
        } catch (...) {
            if (active_) EndActivity();
            throw;
        }
    }

    // Why an output or a frame failed during the scan (a recording, the activity lines, a
    // short frame); empty if none.
    // The scan itself goes on; the exit status says it.
    const std::string& OutputFailure() const { return outputFailure_; }

private:
    void Scan() {
        const Clock::time_point loopStart = Clock::now();
        const double loopCpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const std::time_t scanStart = std::time(nullptr);
        CaptureDriver& driver = *source_.driver;
        DriverFrame frame;
        // Source time since the first frame, for --seconds. A camera connected afresh counts
        // its time from 0 again: the time goes on from where it was.
        std::int64_t sourceUs = 0;
        std::int64_t lastPts = 0;
        Clock::time_point lastFrameAt = Clock::now();
        std::int64_t index = 0;
        // Frames handed out so far, and the number the next one carries when none is lost.
        std::int64_t delivered = 0;
        std::uint64_t nextNumber = 0;
        // A camera drops the frames the loop did not take in time; every other source hands out
        // all of its frames, so a gap in their numbers is frames cut short in the source.
        const bool gapsAreCutFrames =
            source_.kind != SourceKind::Camera && source_.kind != SourceKind::TestCamera;
        bool endOfStream = false;
        const bool timed = stats_.timeParts;
        while (!StopRequested()) {
            if (options_.frames && index >= *options_.frames) break;
            const Clock::time_point waitStart = timed ? Clock::now() : Clock::time_point{};
            const double sourceCpuStart = timed ? CpuSeconds(CLOCK_THREAD_CPUTIME_ID) : 0;
            FrameWait wait = driver.nextFrame(frame, kWaitSlice);
            if (timed) {
                stats_.sourceSeconds += SecondsSince(waitStart);
                stats_.sourceCpuSeconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - sourceCpuStart;
            }
            if (wait == FrameWait::EndOfStream) {
                endOfStream = true;
                break;
            }
            // A stop signal cuts a blocked read short: that is the end, not a read error.
            if (wait == FrameWait::Failed && StopRequested()) break;
            if (watchdog_.Enabled() && wait != FrameWait::Frame) {
                // A watched camera that sends nothing or has failed: the watchdog reports it
                // and reconnects it; a failed driver answers at once, so wait a slice here.
                if (wait == FrameWait::Failed) std::this_thread::sleep_for(kWaitSlice);
                WatchCamera();
                continue;
            }
            // A read that gave up at --timeout (the driver may report it on a later call).
            if (wait == FrameWait::Failed && SecondsSince(lastFrameAt) >= options_.timeout) {
                throw AppError(kExitSourceOrOutput, "tarnwick-detect",
                               "cannot read " + source_.name + ": no data for " +
                                   SecondsText(options_.timeout) + " seconds");
            }
            if (wait == FrameWait::Failed) {
                // The driver's reason names the source itself as a rule; it is named once.
                const std::string why = driver.lastError().toStdString();
                throw AppError(kExitSourceOrOutput, "tarnwick-detect",
                               why.find(source_.name) != std::string::npos
                                   ? why
                                   : "cannot read " + source_.name + ": " + why);
            }
            if (wait == FrameWait::Timeout) {
                if (Clock::now() - lastFrameAt > std::chrono::duration<double>(options_.timeout)) {
                    throw AppError(kExitSourceOrOutput, "tarnwick-detect",
                                   "cannot read " + source_.name + ": no frame for " +
                                       SecondsText(options_.timeout) + " seconds");
                }
                continue;
            }
            lastFrameAt = Clock::now();
            if (gapsAreCutFrames && frame.number > nextNumber) {
                CutFrames(index);
                index += static_cast<std::int64_t>(frame.number - nextNumber);
                if (options_.frames && index >= *options_.frames) break;
            }
            nextNumber = frame.number + 1;
            if (delivered++ > 0 && frame.ptsMicros > lastPts) sourceUs += frame.ptsMicros - lastPts;
            lastPts = frame.ptsMicros;
            if (options_.seconds && static_cast<double>(sourceUs) / 1e6 >= *options_.seconds) break;
            now_ = source_.live ? std::time(nullptr) : scanStart + FloorSeconds(frame.ptsMicros);
            if (delivered == 1) firstTime_ = now_;

            index_ = index;
            frameData_ = frame.data;
            frameStride_ = frame.topDownStride;
            framePts_ = frame.ptsMicros;
            outputSeconds_ = 0;
            outputCpuSeconds_ = 0;
            const Clock::time_point engineStart = timed ? Clock::now() : Clock::time_point{};
            const double engineCpuStart = timed ? CpuSeconds(CLOCK_THREAD_CPUTIME_ID) : 0;
            if (!step_->Step(frame.data, frame.bytes, frame.topDownStride))
                ShortFrame(index, frame);
            if (timed) {
                stats_.engineCpuSeconds +=
                    CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - engineCpuStart - outputCpuSeconds_;
                stats_.engineSeconds += SecondsSince(engineStart) - outputSeconds_;
            }
            ++index;
            stats_.frames = index;
            if (watchdog_.Enabled()) WatchCamera();
        }
        if (active_) EndActivity();
        // The activity programs get a little time to end, so that their failures are told.
        if (hook_) hook_->Finish(5);
        if (csv_) csv_->Close();
        stats_.totalSeconds = SecondsSince(loopStart);
        stats_.loopCpuSeconds = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - loopCpuStart;
        // A source that ends before its first frame was read is as unreadable as a missing one.
        if (endOfStream && index == 0) {
            throw AppError(kExitSourceOrOutput, "tarnwick-detect",
                           "cannot read " + source_.name + ": it holds no video frames");
        }
    }

    // A frame with fewer bytes than its format needs is not looked at (it has no CSV row); the
    // first one of the run is reported, and the run ends with 1 as for a read error.
    void ShortFrame(std::int64_t index, const DriverFrame& frame) {
        if (shortFrameReported_) return;
        shortFrameReported_ = true;
        const std::int64_t need =
            frame.topDownStride > 0
                ? frame.topDownStride * (std::abs(std::int64_t{format_.biHeight}) - 1) +
                      std::int64_t{format_.biWidth} * (format_.biBitCount / 8)
                : std::int64_t{frameBytes_};
        Failed("cannot read " + source_.name + ": frame " + std::to_string(index) + " has " +
               std::to_string(frame.data == nullptr ? 0 : frame.bytes) + " bytes, fewer than " +
               std::to_string(format_.biWidth) + "x" + std::to_string(format_.biHeight) +
               " pixels at " + std::to_string(format_.biBitCount) + " bits need (" +
               std::to_string(need) + "); such frames are skipped");
    }

    // Frames of the source that it could not hand out because they were cut short (an
    // uncompressed frame with fewer bytes than its picture): reported like a short frame.
    void CutFrames(std::int64_t index) {
        if (shortFrameReported_) return;
        shortFrameReported_ = true;
        Failed("cannot read " + source_.name + ": frame " + std::to_string(index) +
               " has fewer bytes than " + std::to_string(format_.biWidth) + "x" +
               std::to_string(std::abs(std::int64_t{format_.biHeight})) +
               " pixels need; such frames are skipped");
    }

    CsvRow Row(std::int64_t index, std::int64_t time) const {
        const MotionEngine& e = step_->Engine();
        const FrameImages& slot = e.FrameSlots[e.CurrentSlot];
        return CsvRow{index,
                      time,
                      slot.LumaMin,
                      slot.LumaMax,
                      e.LumaDelta,
                      e.EdgeLevelNow,
                      e.LumaLevelNow,
                      e.EdgeAreaPercent,
                      e.EdgeSizePercent,
                      e.EdgeObjectBox.MinX,
                      e.EdgeObjectBox.MinY,
                      e.EdgeObjectBox.MaxX,
                      e.EdgeObjectBox.MaxY,
                      e.LumaAreaPercent,
                      e.LumaSizePercent,
                      e.LumaObjectBox.MinX,
                      e.LumaObjectBox.MinY,
                      e.LumaObjectBox.MaxX,
                      e.LumaObjectBox.MaxY,
                      e.ReactionCount,
                      e.AttentionOn ? 1 : 0};
    }

    void Activity(std::int64_t index, const std::uint8_t* frame, std::ptrdiff_t topDownStride) {
        if (hook_ && hook_->Running() > 0) hook_->Reap();
        if (step_->Engine().AttentionOn) {
            tracker_.OnActiveFrame(step_->Engine(), frame, now_, topDownStride);
            if (!active_) {
                active_ = true;
                ++stats_.activities;
                if (recorder_) BeginRecording();
                tracker_.Announce();
                PrintActivity(LocalTimeText(now_) + " activity start frame " +
                              std::to_string(index));
            }
            if (recorder_ && recorder_->Recording()) WriteFrame(frame, topDownStride);
            lastActiveFrame_ = index;
            lastActiveTime_ = now_;
        } else {
            if (active_) EndActivity();
            preFrames_.Offer(frame, framePts_, topDownStride);
        }
    }

    void WriteFrame(const std::uint8_t* frame, std::ptrdiff_t topDownStride = 0) {
        if (!MakeRoom(recorder_->Path())) {
            recordError_ = DiskShortText();
            finished_ = recorder_->End();
            Failed("recording " + recorder_->Path() + " stopped after " +
                   std::to_string(finished_.frames) + " frames: " + recordError_);
            return;
        }
        try {
            recorder_->Write(frame, topDownStride);
        } catch (const AppError& e) {
            // A full disk: the recording ends here at its last complete frame, the scan goes
            // on (the next activity tries to record again).
            recordError_ = e.description();
            finished_ = recorder_->End();
            Failed("recording " + recorder_->Path() + " stopped after " +
                   std::to_string(finished_.frames) + " frames: " + recordError_);
        }
    }

    // The disk guard: our oldest recordings go while the free space is below its floor, when
    // deleting can reach it; when it cannot, recording goes on (said once per run) until free
    // space falls below a tenth of the floor: false then. Every file deleted is told.
    bool MakeRoom(const std::string& keep) {
        if (guard_.HasRoom()) return true;  // every recorded frame: nothing allocated
        QStringList deleted;
        const DiskGuard::Room room = guard_.RoomToRecord(QString::fromStdString(keep), &deleted);
        for (const QString& file : deleted) {
            std::fprintf(err_, "tarnwick-detect: deleted %s to keep %lld MB free\n",
                         file.toUtf8().constData(), static_cast<long long>(guard_.FloorMBytes()));
        }
        if (!deleted.isEmpty()) std::fflush(err_);
        if (room == DiskGuard::Room::BelowFloor && !belowFloorTold_) {
            belowFloorTold_ = true;
            std::fprintf(err_,
                         "tarnwick-detect: less than %lld MB free on the file system of %s, and "
                         "deleting our older recordings cannot free that much: recording goes on "
                         "while at least %s MB are free\n",
                         static_cast<long long>(guard_.FloorMBytes()),
                         guard_.Folder().toUtf8().constData(),
                         QString::number(guard_.FloorMBytes() / 10.0, 'g', 3).toUtf8().constData());
            std::fflush(err_);
        }
        return room != DiskGuard::Room::None;
    }

    std::string DiskShortText() const {
        return "less than " + std::to_string(guard_.FloorMBytes()) +
               " MB free on the file system of " + guard_.Folder().toStdString() +
               ", deleting our older recordings cannot free that much, and less than " +
               QString::number(guard_.FloorMBytes() / 10.0, 'g', 3).toStdString() + " MB is left";
    }

    void BeginRecording() {
        recordError_.clear();
        finished_ = ActivityRecorder::Finished{};
        if (!MakeRoom(std::string())) {
            recordError_ = DiskShortText();
            preFrames_.Clear();
            Failed("activity not recorded: " + recordError_);
            return;
        }
        try {
            recorder_->Begin(now_);
        } catch (const AppError& e) {
            recordError_ = e.description();
            preFrames_.Clear();
            Failed("activity not recorded: " + recordError_);
            return;
        }
        // The recording begins with the frames before the activity, in their order.
        preFrames_.Drain([this](const std::uint8_t* earlier, std::int64_t) {
            WriteFrame(earlier);
            return recorder_->Recording();
        });
        if (recorder_->Recording())
            tracker_.RecordingCreated(QString::fromStdString(recorder_->Path()), true);
    }

    void EndActivity() {
        active_ = false;
        std::string line = LocalTimeText(lastActiveTime_) + " activity end frame " +
                           std::to_string(lastActiveFrame_);
        if (recorder_) {
            if (recorder_->Recording()) {
                finished_ = recorder_->End();
                if (!finished_.error.empty()) {
                    recordError_ = finished_.error;
                    Failed("recording " + recorder_->Path() + ": " + recordError_);
                }
            }
            tracker_.RecordingFinished(QString::fromStdString(finished_.path));
            if (!finished_.path.empty()) line += " " + finished_.path;
            if (!recordError_.empty()) {
                line += finished_.path.empty()
                            ? " (not recorded: " + recordError_ + ")"
                            : " (recording cut short after " + std::to_string(finished_.frames) +
                                  " frames: " + recordError_ + ")";
            }
        }
        PrintActivity(line);
        tracker_.Finish();
    }

    // The watchdog's look at the camera: a change of its state is printed with the activity
    // lines and logged; while it is lost or frozen the driver is reconnected every few seconds.
    void WatchCamera() {
        const CameraEvent event = watchdog_.Check();
        if (event != CameraEvent::None) {
            const std::string state =
                event == CameraEvent::Back ? kCameraBackText : CameraHealthText(watchdog_.Health());
            const std::time_t at = std::time(nullptr);
            PrintActivity(LocalTimeText(at) + " " + state);
            if (mqtt_ != nullptr) {
                mqtt_->CameraChanged(event == CameraEvent::Back     ? MqttCameraState::Back
                                     : event == CameraEvent::Frozen ? MqttCameraState::Frozen
                                                                    : MqttCameraState::Lost,
                                     at);
            }
            if (!tracker_.LogPath().isEmpty()) {
                try {
                    AppendCameraLog(tracker_.LogPath(), at, QString::fromStdString(state));
                } catch (const AppError& e) {
                    Failed(e.description());
                }
            }
        }
        if (watchdog_.ReconnectDue()) Reconnect();
    }

    // Closes and opens the camera again in the run's format. A camera that cannot be opened
    // yet is tried again at the next reconnection.
    void Reconnect() {
        CaptureDriver& driver = *source_.driver;
        const DibFormat format = driver.format();
        std::fprintf(err_, "tarnwick-detect: reconnecting %s\n", source_.name.c_str());
        std::fflush(err_);
        std::string why;
        try {
            driver.stop();
            driver.close();
            driver.open();
            if (driver.setFormat(format)) {
                driver.setPacing(Pacing::RealTime);
                driver.setDecodedRows(true);
                driver.start();
            } else {
                why = driver.lastError().toStdString();
            }
        } catch (const AppError& e) {
            why = e.description();
        } catch (const std::exception& e) {
            why = e.what();
        }
        // Still lost: the watchdog asks again in a few seconds.
        if (!why.empty()) {
            std::fprintf(err_, "tarnwick-detect: cannot reconnect %s: %s\n", source_.name.c_str(),
                         why.c_str());
            std::fflush(err_);
        }
    }

    // One activity line, written at once; a line that cannot be written fails the run at
    // its end, but the scan (and its recordings) goes on.
    void PrintActivity(const std::string& line) {
        errno = 0;
        if (std::fprintf(activityOut_, "%s\n", line.c_str()) < 0 ||
            std::fflush(activityOut_) != 0) {
            const int error = errno != 0 ? errno : EIO;
            if (!activityLinesFailed_) {
                activityLinesFailed_ = true;
                Failed(std::string("cannot write the activity lines to ") +
                       (activityOut_ == stdout   ? "standard output"
                        : activityOut_ == stderr ? "standard error"
                                                 : "the output") +
                       ": " + std::strerror(error));
            }
        }
    }

    void Failed(const std::string& message) {
        if (outputFailure_.empty()) outputFailure_ = message;
        if (err_ != activityOut_ || !activityLinesFailed_) {
            std::fprintf(err_, "tarnwick-detect: %s\n", message.c_str());
            std::fflush(err_);
        }
    }

    const DetectOptions& options_;
    MotionParameters& params_;
    OpenedSource& source_;
    std::FILE* activityOut_;
    std::FILE* err_;
    DetectStats& stats_;
    MqttPublisher* mqtt_;

    VideoFrameFormat format_;
    std::uint32_t frameBytes_ = 0;
    WatchRect box_;
    DateTime now_ = 0;
    DateTime firstTime_ = 0;
    // The frame in the step, for the after-decision hook.
    std::int64_t index_ = 0;
    const std::uint8_t* frameData_ = nullptr;
    std::ptrdiff_t frameStride_ = 0;
    std::int64_t framePts_ = 0;
    double outputSeconds_ = 0;
    double outputCpuSeconds_ = 0;
    std::unique_ptr<DetectorStep> step_;
    std::optional<CsvWriter> csv_;
    std::optional<ActivityRecorder> recorder_;
    ActivityRecorder::Finished finished_;  // the activity's recording once it has ended
    std::string recordError_;              // why the activity's recording failed
    std::string outputFailure_;
    bool activityLinesFailed_ = false;
    bool shortFrameReported_ = false;
    ActivityNotices notices_;  // before the tracker, whose listener it is
    ActivityTracker tracker_;
    CameraWatchdog watchdog_;
    PreActivityFrames preFrames_;
    DiskGuard guard_;
    bool belowFloorTold_ = false;  // the guard's floor cannot be kept: said once per run
    std::optional<ActivityHook> hook_;
    bool active_ = false;
    std::int64_t lastActiveFrame_ = 0;
    DateTime lastActiveTime_ = 0;
};

// Section "MQTT" with the command line's values over it; a publisher when a broker is named.
// A bad setting or an unsafe password file throws UsageError: the run does not start.
std::unique_ptr<MqttPublisher> OpenMqtt(const DetectOptions& options, const SettingsStore& store,
                                        const std::string& origin, std::FILE* err) {
    MqttSettings s;
    try {
        s = LoadMqttSettings(store);
    } catch (const AppError& e) {
        throw UsageError("bad setting in " + origin + ": " + e.description());
    }
    auto text = [](const std::string& value) { return QString::fromStdString(value); };
    if (options.mqttHost) s.Host = text(*options.mqttHost);
    if (options.mqttPort) s.Port = *options.mqttPort;
    if (options.mqttTls) s.TLS = *options.mqttTls;
    if (options.mqttCaFile) s.CAFile = text(*options.mqttCaFile);
    if (options.mqttUsername) s.Username = text(*options.mqttUsername);
    if (options.mqttPasswordFile) s.PasswordFile = text(*options.mqttPasswordFile);
    if (options.mqttTopicPrefix) s.TopicPrefix = text(*options.mqttTopicPrefix);
    if (options.mqttCamera) s.Camera = text(*options.mqttCamera);
    if (!s.On()) return nullptr;
    MqttConfig config;
    try {
        config = MakeMqttConfig(s, LocalHostName(), options.source);
    } catch (const AppError& e) {
        throw UsageError(e.description());
    }
    config.model = "tarnwick-detect";
    config.version = TARNWICK_VERSION;
    if (!s.Camera.isEmpty() && s.Camera.toStdString() != config.camera) {
        // The name given is not repeated: it may hold anything, a terminal's controls too.
        std::fprintf(err,
                     "tarnwick-detect: MQTT: the camera name given holds characters that topics "
                     "cannot take; it is published as \"%s\"\n",
                     config.camera.c_str());
        std::fflush(err);
    }
    return std::make_unique<MqttPublisher>(
        std::move(config), [err](MqttPublisher::Note, const std::string& line) {
            std::fprintf(err, "tarnwick-detect: %s\n", line.c_str());
            std::fflush(err);
        });
}

// Sends what is left (waiting a little for a broker that is there) and tells what was lost.
void CloseMqtt(std::unique_ptr<MqttPublisher>& mqtt, std::FILE* err) {
    if (!mqtt) return;
    mqtt->Close(2000);
    if (mqtt->Dropped() > 0) {
        std::fprintf(err,
                     "tarnwick-detect: MQTT: %llu events were not sent (the broker was away "
                     "or slow)\n",
                     static_cast<unsigned long long>(mqtt->Dropped()));
        std::fflush(err);
    }
    mqtt.reset();
}

}  // namespace

int RunDetect(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
              DetectStats* stats, const DetectSourceOpener& openSource) {
    const EnglishTexts english;
    DetectStats localStats;
    localStats.timeParts = false;
    DetectStats& st = stats ? *stats : localStats;
    DetectOptions options;
    try {
        options = ParseDetectOptions(args);
    } catch (const UsageError& e) {
        std::fprintf(err, "tarnwick-detect: %s\nTry 'tarnwick-detect --help'.\n", e.what());
        return kExitUsage;
    }
    if (options.help) {
        if (std::fputs(DetectUsage().c_str(), out) < 0 || std::fflush(out) != 0) {
            std::fprintf(err, "tarnwick-detect: cannot write the help: %s\n", std::strerror(errno));
            return kExitSourceOrOutput;
        }
        return kExitDone;
    }
    if (options.version) {
        if (std::fputs("tarnwick-detect " TARNWICK_VERSION "\n", out) < 0 ||
            std::fflush(out) != 0) {
            std::fprintf(err, "tarnwick-detect: cannot write the version: %s\n",
                         std::strerror(errno));
            return kExitSourceOrOutput;
        }
        return kExitDone;
    }
    std::FILE* activityOut = options.csv && *options.csv == "-" ? err : out;
    std::unique_ptr<MqttPublisher> mqtt;
    bool live = false;
    std::string outputFailure;

    try {
        std::string origin =
            options.settingsFile
                ? "settings file " + *options.settingsFile
                : "the user's settings " + IniSettingsStore::DefaultFilePath().toStdString();
        if (!options.overrides.empty()) origin += " with the --set values";
        auto settings = OpenDetectSettings(options.settingsFile.value_or(""), options.overrides);
        MotionParameters params = LoadDetectParameters(*settings, QLocale::system(), origin);
        RecordingSettings recording = LoadDetectRecording(*settings, QLocale::system(), origin);
        if (options.preSeconds) recording.PreSeconds = *options.preSeconds;
        if (options.keepFreeMBytes) recording.KeepFreeMBytes = *options.keepFreeMBytes;
        if (options.cameraTimeoutSeconds)
            recording.CameraTimeoutSeconds = *options.cameraTimeoutSeconds;
        if (options.notify) recording.Notify = *options.notify;
        if (options.activityLog)
            recording.ActivityLog = QString::fromStdString(*options.activityLog);
        if (recording.ActivityLog.isEmpty()) recording.ActivityLog = DefaultActivityLogPath();
        if (options.recordDir) CheckRecordingFolder(*options.recordDir);
        mqtt = OpenMqtt(options, *settings, origin, err);

        OpenedSource source =
            openSource ? openSource(options, *settings) : OpenDetectSource(options, *settings);
        live = source.live;
        {
            // On an error the loop ends the activity in progress (its line printed, its
            // recording finished so that it stays readable) on the way out.
            DetectLoop loop(options, params, recording, source, activityOut, err, st, mqtt.get());
            loop.Run();
            outputFailure = loop.OutputFailure();
        }
        source.driver->stop();
        source.driver->close();
        CloseMqtt(mqtt, err);
    } catch (const UsageError& e) {
        std::fprintf(err, "tarnwick-detect: %s\n", e.what());
        return kExitUsage;
    } catch (const AppError& e) {
        CloseMqtt(mqtt, err);
        std::fprintf(err, "tarnwick-detect: %s\n", ShownDescription(e).toStdString().c_str());
        // A stop signal that cut opening or reading short ends the run as a stop does.
        if (!StopRequested()) return kExitSourceOrOutput;
        live = ClassifySource(options.source) != SourceKind::File &&
               ClassifySource(options.source) != SourceKind::StandardInput;
    } catch (const std::exception& e) {
        std::fprintf(err, "tarnwick-detect: %s\n", e.what());
        return kExitSourceOrOutput;
    }
    if (StopRequested()) {
        std::fprintf(err, "tarnwick-detect: stopped by signal %d after %lld frames\n",
                     StopSignalNumber(), static_cast<long long>(st.frames));
    }
    // Every failure was reported as it happened; the status says that one happened.
    if (!outputFailure.empty()) return kExitSourceOrOutput;
    // A file scan cut short is reported as shells report a command ended by that signal; a
    // camera or stream has no end of its own, so a signal is its normal end.
    if (StopRequested() && !live) return 128 + StopSignalNumber();
    return kExitDone;
}

}  // namespace tarnwick::detect
