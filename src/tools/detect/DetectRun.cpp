#include "tools/detect/DetectRun.h"

#include <QLocale>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>

#include "core/AppError.h"
#include "engine/MotionEngine.h"
#include "monitor/DetectorStep.h"
#include "platform/IniSettingsStore.h"
#include "tools/detect/ActivityRecorder.h"
#include "tools/detect/CsvWriter.h"
#include "tools/detect/DetectOptions.h"
#include "tools/detect/DetectSettings.h"
#include "tools/detect/DetectSource.h"
#include "tools/detect/StopSignal.h"

namespace tarnwick::detect {

namespace {

using Clock = std::chrono::steady_clock;

// A source that delivers no frame for this long has failed.
constexpr std::chrono::seconds kNoFrameLimit{10};
// How long one wait for a frame may block before the stop flag is looked at again.
constexpr std::chrono::milliseconds kWaitSlice{250};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::int64_t FloorSeconds(std::int64_t micros) {
    std::int64_t seconds = micros / 1000000;
    if (micros % 1000000 < 0) --seconds;
    return seconds;
}

std::string LocalTimeText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The frame loop over an opened source.
class DetectLoop {
public:
    DetectLoop(const DetectOptions& options, MotionParameters& params, OpenedSource& source,
               std::FILE* activityOut, DetectStats& stats)
        : options_(options),
          params_(params),
          source_(source),
          activityOut_(activityOut),
          stats_(stats) {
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
        if (options_.recordDir) {
            recorder_.emplace(*options_.recordDir, options_.codec, dib,
                              source_.driver->frameRate());
        }
        // The same per-frame step as the program's frame callback; no alarm sound here.
        step_ = std::make_unique<DetectorStep>(
            params_, [this] { return box_; },
            [this](int view) { return view >= 0 && view < 5 && options_.viewShown[view]; },
            [this] { return now_; }, nullptr);
        step_->SetFormat(format_);
        step_->SetAfterDecision([this] {
            const Clock::time_point start = Clock::now();
            if (csv_) csv_->Write(Row(index_, now_ - firstTime_));
            Activity(index_, frameData_);
            outputSeconds_ += SecondsSince(start);
        });
        step_->Start();
    }

    // Runs to the end of the source, the frame or time limit, or a stop signal.
    void Run() {
        const Clock::time_point loopStart = Clock::now();
        const std::time_t scanStart = std::time(nullptr);
        CaptureDriver& driver = *source_.driver;
        DriverFrame frame;
        std::int64_t firstPts = 0;
        Clock::time_point lastFrameAt = Clock::now();
        std::int64_t index = 0;
        bool endOfStream = false;
        while (!StopRequested()) {
            if (options_.frames && index >= *options_.frames) break;
            Clock::time_point waitStart = Clock::now();
            FrameWait wait = driver.nextFrame(frame, kWaitSlice);
            stats_.sourceSeconds += SecondsSince(waitStart);
            if (wait == FrameWait::EndOfStream) {
                endOfStream = true;
                break;
            }
            if (wait == FrameWait::Failed) {
                throw AppError(
                    kExitSourceOrOutput, "tarnwick-detect",
                    "cannot read " + source_.name + ": " + driver.lastError().toStdString());
            }
            if (wait == FrameWait::Timeout) {
                if (Clock::now() - lastFrameAt > kNoFrameLimit) {
                    throw AppError(kExitSourceOrOutput, "tarnwick-detect",
                                   "cannot read " + source_.name + ": no frame for " +
                                       std::to_string(kNoFrameLimit.count()) + " seconds");
                }
                continue;
            }
            lastFrameAt = Clock::now();
            if (frame.data == nullptr || frame.bytes < frameBytes_) {
                throw AppError(kExitSourceOrOutput, "tarnwick-detect",
                               "cannot read " + source_.name + ": frame of " +
                                   std::to_string(frame.bytes) + " bytes, expected " +
                                   std::to_string(frameBytes_));
            }
            if (index == 0) firstPts = frame.ptsMicros;
            if (options_.seconds &&
                static_cast<double>(frame.ptsMicros - firstPts) / 1e6 >= *options_.seconds) {
                break;
            }
            now_ = source_.live ? std::time(nullptr) : scanStart + FloorSeconds(frame.ptsMicros);
            if (index == 0) firstTime_ = now_;

            index_ = index;
            frameData_ = frame.data;
            outputSeconds_ = 0;
            const Clock::time_point engineStart = Clock::now();
            step_->Step(frame.data, frame.bytes);
            stats_.engineSeconds += SecondsSince(engineStart) - outputSeconds_;
            ++index;
            stats_.frames = index;
        }
        if (active_) EndActivity();
        if (csv_) csv_->Close();
        stats_.totalSeconds = SecondsSince(loopStart);
        // A source that ends before its first frame was read is as unreadable as a missing one.
        if (endOfStream && index == 0) {
            throw AppError(kExitSourceOrOutput, "tarnwick-detect",
                           "cannot read " + source_.name + ": it holds no video frames");
        }
    }

private:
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

    void Activity(std::int64_t index, const std::uint8_t* dib) {
        if (step_->Engine().AttentionOn) {
            if (!active_) {
                active_ = true;
                ++stats_.activities;
                if (recorder_) recorder_->Begin(now_);
                std::fprintf(activityOut_, "%s activity start frame %lld\n",
                             LocalTimeText(now_).c_str(), static_cast<long long>(index));
                std::fflush(activityOut_);
            }
            if (recorder_) recorder_->Write(dib);
            lastActiveFrame_ = index;
            lastActiveTime_ = now_;
        } else if (active_) {
            EndActivity();
        }
    }

    void EndActivity() {
        active_ = false;
        std::string path;
        if (recorder_) path = recorder_->End();
        std::fprintf(activityOut_, "%s activity end frame %lld%s%s\n",
                     LocalTimeText(lastActiveTime_).c_str(),
                     static_cast<long long>(lastActiveFrame_), path.empty() ? "" : " ",
                     path.c_str());
        std::fflush(activityOut_);
    }

    const DetectOptions& options_;
    MotionParameters& params_;
    OpenedSource& source_;
    std::FILE* activityOut_;
    DetectStats& stats_;

    VideoFrameFormat format_;
    std::uint32_t frameBytes_ = 0;
    WatchRect box_;
    DateTime now_ = 0;
    DateTime firstTime_ = 0;
    // The frame in the step, for the after-decision hook.
    std::int64_t index_ = 0;
    const std::uint8_t* frameData_ = nullptr;
    double outputSeconds_ = 0;
    std::unique_ptr<DetectorStep> step_;
    std::optional<CsvWriter> csv_;
    std::optional<ActivityRecorder> recorder_;
    bool active_ = false;
    std::int64_t lastActiveFrame_ = 0;
    DateTime lastActiveTime_ = 0;
};

}  // namespace

int RunDetect(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
              DetectStats* stats) {
    DetectStats localStats;
    DetectStats& st = stats ? *stats : localStats;
    DetectOptions options;
    try {
        options = ParseDetectOptions(args);
    } catch (const UsageError& e) {
        std::fprintf(err, "tarnwick-detect: %s\nTry 'tarnwick-detect --help'.\n", e.what());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(DetectUsage().c_str(), out);
        return kExitDone;
    }
    if (options.version) {
        std::fputs("tarnwick-detect " TARNWICK_VERSION "\n", out);
        return kExitDone;
    }
    std::FILE* activityOut = options.csv && *options.csv == "-" ? err : out;

    try {
        std::string origin =
            options.settingsFile
                ? "settings file " + *options.settingsFile
                : "the user's settings " + IniSettingsStore::DefaultFilePath().toStdString();
        if (!options.overrides.empty()) origin += " with the --set values";
        auto settings = OpenDetectSettings(options.settingsFile.value_or(""), options.overrides);
        MotionParameters params = LoadDetectParameters(*settings, QLocale::system(), origin);
        if (options.recordDir) CheckRecordingFolder(*options.recordDir);

        OpenedSource source = OpenDetectSource(options, *settings);
        {
            // On an error the loop is destroyed on the way out, and with it a recording in
            // progress is finished so that it stays readable.
            DetectLoop loop(options, params, source, activityOut, st);
            loop.Run();
        }
        source.driver->stop();
        source.driver->close();
    } catch (const UsageError& e) {
        std::fprintf(err, "tarnwick-detect: %s\n", e.what());
        return kExitUsage;
    } catch (const AppError& e) {
        std::fprintf(err, "tarnwick-detect: %s\n", e.description().c_str());
        return kExitSourceOrOutput;
    } catch (const std::exception& e) {
        std::fprintf(err, "tarnwick-detect: %s\n", e.what());
        return kExitSourceOrOutput;
    }
    if (StopRequested()) {
        std::fprintf(err, "tarnwick-detect: stopped by signal %d after %lld frames\n",
                     StopSignalNumber(), static_cast<long long>(st.frames));
    }
    return kExitDone;
}

}  // namespace tarnwick::detect
