// tarnwick-detect with --mqtt against a private Mosquitto broker: the events of a crossing,
// the snapshot's bytes, the retained states, the last will after kill -9, a broker that dies
// and comes back mid-run, and credentials the broker refuses; the frames never wait for it.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MqttTestSupport.h"
#include "mqtt/MqttPublisher.h"
#include "tools/detect/DetectRun.h"
#include "tools/detect/DetectSource.h"

namespace tarnwick::mqtt::testing {
namespace {

using detect::testing::DetectProgramPath;
using detect::testing::HaveFfmpeg;
using detect::testing::MakeCrossingClip;
using detect::testing::ParseActivities;
using detect::testing::RunDetectProgram;

// QJsonDocument::fromJson gives a null document for text that is not JSON, and object() of that is
// empty, so a bad payload makes the value() checks below fail rather than crash.
QJsonObject Json(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// A source that lets the test act before chosen frames go to the detector.
class HookedSource : public CaptureDriver {
public:
    // Takes ownership of the wrapped driver. `beforeFrame` receives the zero-based number of the
    // frame about to be returned, so the third frame delivered calls it with 2.
    HookedSource(std::unique_ptr<CaptureDriver> inner, std::function<void(int)> beforeFrame)
        : inner_(std::move(inner)), beforeFrame_(std::move(beforeFrame)) {}
    // Every member except nextFrame passes straight through to the wrapped driver, so the run sees
    // the same source it would have opened itself.
    QString name() const override { return inner_->name(); }
    QString version() const override { return inner_->version(); }
    void open() override { inner_->open(); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    std::vector<FrameSize> frameSizes() const override { return inner_->frameSizes(); }
    DibFormat format() const override { return inner_->format(); }
    bool setFormat(const DibFormat& format) override { return inner_->setFormat(format); }
    double frameRate() const override { return inner_->frameRate(); }
    void setPacing(Pacing pacing) override { inner_->setPacing(pacing); }
    void setDecodedRows(bool allow) override { inner_->setDecodedRows(allow); }
    void start() override { inner_->start(); }
    void stop() override { inner_->stop(); }
    bool isStarted() const override { return inner_->isStarted(); }
    // The hook runs after the wrapped driver has filled `out` but before the frame is returned to
    // the caller. It runs on the caller's thread, so whatever it waits for holds up the detector
    // for that long.
    FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds timeout) override {
        const FrameWait wait = inner_->nextFrame(out, timeout);
        // Only a delivered frame moves the count; timeouts and other waits pass through without
        // calling the hook.
        if (wait == FrameWait::Frame) beforeFrame_(frames_++);
        return wait;
    }
    void setFrameReadyNotifier(std::function<void()> notify) override {
        inner_->setFrameReadyNotifier(std::move(notify));
    }
    QString lastError() const override { return inner_->lastError(); }

private:
    std::unique_ptr<CaptureDriver> inner_;
    std::function<void(int)> beforeFrame_;
    // Number of frames delivered so far, which is also the number the hook will be given next.
    int frames_ = 0;
};

// Result of a run inside the test process; status stays -1 if RunDetect never assigns it.
struct InProcessRun {
    int status = -1;
    std::string out, err;
    std::int64_t frames = 0;
};

// RunDetect in this process over the source the options name, `beforeFrame` called before each
// frame is handed to the detector.
InProcessRun RunHooked(const TempDir& dir, const std::vector<std::string>& args,
                       std::function<void(int)> beforeFrame) {
    // The run writes its two streams to files in the test directory, and they are read back as
    // text once the run is over.
    std::FILE* out = std::fopen((dir / "hooked.out").c_str(), "w");
    std::FILE* err = std::fopen((dir / "hooked.err").c_str(), "w");
    detect::DetectStats stats;
    InProcessRun run;
    // The last argument replaces how the run opens its source: it opens the source the options
    // name, as the program would, then wraps the driver so the hook sees each frame.
    run.status = detect::RunDetect(
        args, out, err, &stats,
        [&](const detect::DetectOptions& options, const SettingsStore& settings) {
            detect::OpenedSource opened = detect::OpenDetectSource(options, settings);
            opened.driver = std::make_unique<HookedSource>(std::move(opened.driver), beforeFrame);
            return opened;
        });
    // The files are closed before they are read, which flushes anything still buffered so no
    // output is missed.
    std::fclose(out);
    std::fclose(err);
    run.out = ReadText(dir / "hooked.out");
    run.err = ReadText(dir / "hooked.err");
    // Number of frames the run handed to the detector, compared with the clip's rows below.
    run.frames = stats.frames;
    return run;
}

// Counts the lines of `text` that contain `part`, each line at most once. For example, "a x\nb\nx
// x" with "x" gives 2.
std::size_t Lines(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) n += line.find(part) != std::string::npos;
    return n;
}

class DetectMqttTest : public ::testing::Test {
protected:
    // Both the clip, made with ffmpeg, and the broker are needed by every test here, so their
    // absence skips the test instead of failing it. The settings file written here is passed with
    // --settings to each run.
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
        broker_ = std::make_unique<Broker>(dir_);
        std::string why;
        // A skip from SetUp leaves the test body out entirely.
        if (!broker_->Start(&why)) GTEST_SKIP() << why;
        settings_ = dir_ / "settings.ini";
        std::ofstream(settings_) << "[Motion%20Monitor]\nSeconds_KeepAttention=1\n";
        clip_ = MakeCrossingClip(dir_);
    }
    // Builds the HOST:PORT form that --mqtt accepts.
    std::string BrokerAddress() const { return "127.0.0.1:" + std::to_string(broker_->Port()); }

    // Members are destroyed in reverse order, so broker_ goes before dir_, the directory it was
    // given.
    TempDir dir_;
    std::unique_ptr<testing::Broker> broker_;
    std::string settings_, clip_;
};

// Runs the detect program as a separate process on the crossing clip and checks what a subscriber
// present from the start receives, then what a client arriving afterwards still finds retained.
TEST_F(DetectMqttTest, CrossingSendsStartEndSnapshotAndRetainedStates) {
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    const std::string records = dir_ / "records";
    std::filesystem::create_directory(records);
    const auto run = RunDetectProgram(
        dir_, {"--settings", settings_, "--record", records, "--notify", "0", "--activity-log",
               dir_ / "a.log", "--mqtt", BrokerAddress(), "--mqtt-camera", "clip", clip_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    const std::string recording = activities[0].path;
    // The snapshot shares the recording's path with ".jpg" in place of the extension, so
    // "records/x.mkv" gives "records/x.jpg". A path with no dot would just get ".jpg" appended.
    const std::string snapshot = recording.substr(0, recording.rfind('.')) + ".jpg";

    // The run sends "offline" as it ends, so once that arrives the events below have already been
    // collected.
    ASSERT_TRUE(sub.WaitFor("tarnwick/clip/availability", "offline"));
    const auto events = sub.On("tarnwick/clip/event");
    ASSERT_EQ(events.size(), 2u);
    const QJsonObject start = Json(events[0].payload);
    const QJsonObject end = Json(events[1].payload);
    EXPECT_EQ(start.value("event").toString(), "start");
    EXPECT_EQ(start.value("camera").toString(), "clip");
    // The start event is sent while the activity is still open, so it has no end yet.
    EXPECT_TRUE(start.value("end").isNull());
    EXPECT_EQ(start.value("recording").toString().toStdString(), recording);
    EXPECT_EQ(start.value("snapshot").toString().toStdString(), snapshot);
    EXPECT_EQ(end.value("event").toString(), "end");
    // The end event repeats its start's timestamp, which is what pairs the two.
    EXPECT_EQ(end.value("start"), start.value("start"));
    EXPECT_EQ(end.value("recording").toString().toStdString(), recording);
    EXPECT_EQ(end.value("snapshot").toString().toStdString(), snapshot);
    EXPECT_GE(end.value("duration").toInt(-1), 1);
    EXPECT_GT(end.value("peak_area_percent").toInt(-1), 0);
    EXPECT_GT(end.value("peak_size_percent").toInt(-1), 0);
    // Events are not retained; only the state topics checked below are.
    EXPECT_EQ(events[0].retained, false);

    const auto activity = sub.On("tarnwick/clip/activity");
    // The payloads must end with ON then OFF, so at least three are needed with the OFF sent at
    // connection first.
    ASSERT_GE(activity.size(), 3u);  // OFF at the start, ON, OFF
    EXPECT_EQ(activity[activity.size() - 2].payload, "ON");
    EXPECT_EQ(activity.back().payload, "OFF");

    // What stays on the broker for a client that comes afterwards.
    Subscriber later(broker_->Port());
    // A subscriber that joins after the run only gets retained messages. The snapshot must be
    // exactly the file's bytes, and more than a hundred of them, so it is a real picture.
    const auto jpeg = later.WaitFor("tarnwick/clip/snapshot");
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(jpeg->retained);
    EXPECT_EQ(jpeg->payload, ReadText(snapshot));
    EXPECT_GT(jpeg->payload.size(), 100u);
    // last_activity holds the activity's start time, in the same text as the start event's "start"
    // field.
    for (const auto& [topic, payload] : std::vector<std::pair<std::string, std::string>>{
             {"tarnwick/clip/activity", "OFF"},
             {"tarnwick/clip/availability", "offline"},
             {"tarnwick/clip/problem", "OFF"},
             {"tarnwick/clip/last_activity", start.value("start").toString().toStdString()}}) {
        const auto got = later.WaitFor(topic, payload);
        ASSERT_TRUE(got) << topic;
        EXPECT_TRUE(got->retained) << topic;
    }
}

// The detector runs as its own process on the source named "test". SIGKILL gives it no chance to
// send "offline" itself, so any "offline" that arrives comes from the broker.
TEST_F(DetectMqttTest, KillMinus9LeavesOfflineThroughTheLastWill) {
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    Process detector(
        {DetectProgramPath(), "--notify", "0", "--activity-log", dir_ / "a.log", "--settings",
         settings_, "--mqtt", BrokerAddress(), "--mqtt-camera", "live", "test"},
        dir_ / "live.out");
    ASSERT_TRUE(detector.Running());
    // The program's output is shown when it never connects.
    ASSERT_TRUE(sub.WaitFor("tarnwick/live/availability", "online"))
        << ReadText(dir_.path() / "live.out");
    // Waiting for the first activity state makes sure the run has published before it is killed.
    ASSERT_TRUE(sub.WaitFor("tarnwick/live/activity", "OFF"));
    detector.Kill(SIGKILL);
    ASSERT_TRUE(sub.WaitFor("tarnwick/live/availability", "offline"));
    Subscriber later(broker_->Port());
    // A client arriving after the kill still finds "offline", retained, next to the last activity
    // state.
    const auto availability = later.WaitFor("tarnwick/live/availability", "offline");
    ASSERT_TRUE(availability);
    EXPECT_TRUE(availability->retained);
    EXPECT_TRUE(later.WaitFor("tarnwick/live/activity", "OFF"));
}

// The broker is killed and restarted from the frame hook, which holds up the detector while the
// broker is down and while it restarts. The checks then show that every frame still went through
// detection and that the one crossing's events were published.
TEST_F(DetectMqttTest, BrokerKilledAndRestartedMidRunLosesNoFrame) {
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    const std::string csv = dir_ / "rows.csv";
    bool restarted = false;
    const InProcessRun run = RunHooked(
        dir_,
        {"--settings", settings_, "--csv", csv, "--notify", "0", "--activity-log", dir_ / "a.log",
         "--mqtt", BrokerAddress(), "--mqtt-camera", "restart", clip_},
        [&](int frame) {
            // Frame 2 is the third frame delivered.
            if (frame == 2) {
                // The run is connected before the broker goes.
                ASSERT_TRUE(sub.WaitFor("tarnwick/restart/availability", "online"));
                // The broker is killed between two frames while the run is connected to it.
                broker_->Kill();
            } else if (frame == 10) {
                std::string why;
                // The restart happens at frame 10, with the detector held until the run is online
                // again.
                ASSERT_TRUE(broker_->Start(&why)) << why;
                // Connected again: "online" once more (retained, so the subscriber, back as
                // well, gets it whichever of the two comes first).
                restarted = sub.WaitFor("tarnwick/restart/availability", "online", 2).has_value();
            }
        });
    ASSERT_TRUE(restarted);
    EXPECT_EQ(run.status, 0) << run.err;
    // The frames the run counted must match the rows in its CSV, so none were skipped while the
    // broker was away.
    EXPECT_EQ(run.frames, 90);
    std::istringstream rows(ReadText(csv));
    std::string line;
    // Starts at -1 so the header line is not counted.
    int count = -1;  // the header
    while (std::getline(rows, line)) ++count;
    EXPECT_EQ(count, 90);
    ASSERT_EQ(ParseActivities(run.out).size(), 1u);
    // The activity starts after frame 10, so both of its events were sent after the reconnection.
    EXPECT_GT(ParseActivities(run.out)[0].first, 10);  // after the restart
    // The outage and the reconnection are each reported exactly once. "no connection" does not
    // contain "connected", so the two counts do not overlap.
    EXPECT_EQ(Lines(run.err, "no connection to the broker"), 1u) << run.err;
    EXPECT_EQ(Lines(run.err, "connected to the broker"), 1u) << run.err;

    // The crossing came after the restart: both of its events arrived.
    ASSERT_TRUE(sub.WaitFor("tarnwick/restart/availability", "offline"));
    const auto events = sub.On("tarnwick/restart/event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Json(events[0].payload).value("event").toString(), "start");
    EXPECT_EQ(Json(events[1].payload).value("event").toString(), "end");
}

// The broker is restarted with a password file that knows user "cam" with another password than
// the one the run is given. The checks show the refusal is reported once while detection finishes
// normally.
TEST_F(DetectMqttTest, WrongCredentialsAreToldOnceAndDetectionGoesOn) {
    const std::string passwd = FindProgram("mosquitto_passwd");
    if (passwd.empty()) GTEST_SKIP() << "mosquitto_passwd is not installed";
    const std::string users = dir_ / "users";
    ASSERT_EQ(Shell(Quote(passwd) + " -c -b " + Quote(users) + " cam right >/dev/null 2>&1"), 0);
    ::chmod(users.c_str(), 0644);
    broker_->Kill();
    testing::Broker::Options options;
    options.passwordFile = users;
    broker_ = std::make_unique<testing::Broker>(dir_, options);
    std::string why;
    ASSERT_TRUE(broker_->Start(&why)) << why;
    const std::string password = dir_ / "password";
    // The password file gets mode 0600; at 0640 the run stops before it starts, as the last test
    // shows.
    WriteFile(password, "wrong\n", 0600);
    const std::string csv = dir_ / "rows.csv";

    const InProcessRun run = RunHooked(
        dir_,
        {"--settings", settings_, "--csv", csv, "--notify", "0", "--activity-log", dir_ / "a.log",
         "--mqtt", BrokerAddress(), "--mqtt-user", "cam", "--mqtt-password-file", password, clip_},
        [&](int frame) {
            // The broker has said no twice before the frames go on.
            if (frame == 5) {
                // EXPECT is used rather than ASSERT so a timeout is recorded but the run still
                // finishes.
                EXPECT_TRUE(WaitUntil([&] {
                    const std::string log = broker_->Log();
                    const auto first = log.find("not authorised");
                    return first != std::string::npos &&
                           log.find("not authorised", first + 1) != std::string::npos;
                }));
            }
        });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.frames, 90);
    EXPECT_EQ(ParseActivities(run.out).size(), 1u) << run.out;
    // At least two refusals happened, yet the run reports the refusal on one line only.
    EXPECT_EQ(Lines(run.err, "refused the connection: Connection Refused: not authorised"), 1u)
        << run.err;
    // Besides, at the end, the count of the events that never went.
    EXPECT_EQ(Lines(run.err, "MQTT: 2 events were not sent"), 1u) << run.err;
    // Only those two lines carry the program's prefix, so nothing else was reported.
    EXPECT_EQ(Lines(run.err, "tarnwick-detect: "), 2u) << run.err;
}

// The password file has mode 0640. The run must end with status 2 and produce no output, and its
// error must name the mode and the chmod to apply, but not the file's content.
TEST_F(DetectMqttTest, UnsafePasswordFileStopsTheRunBeforeItStarts) {
    const std::string password = dir_ / "password";
    WriteFile(password, "s3cret\n", 0640);
    const auto run =
        RunDetectProgram(dir_, {"--settings", settings_, "--mqtt", BrokerAddress(), "--mqtt-user",
                                "cam", "--mqtt-password-file", password, clip_});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("mode 0640"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("chmod 600"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("s3cret"), std::string::npos);
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace tarnwick::mqtt::testing
