// The publisher against a private Mosquitto broker: discovery, retained states, the last will,
// a broker that is away at the start, the bounded queue, refused credentials and TLS.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "MqttTestSupport.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSettings.h"

namespace tarnwick::mqtt::testing {
namespace {

// Same parsing as in the detect test: a payload that is not a JSON object gives an empty object.
QJsonObject Json(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// The lines the publisher logs, kept for the test.
class LogLines {
public:
    // The returned callable keeps `this`, so the LogLines must outlive any publisher given it. The
    // lock is there because the publisher calls its log from its network thread. The note kind is
    // ignored.
    MqttPublisher::Log Sink() {
        return [this](MqttPublisher::Note, const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
    }
    // Returns a copy taken under the lock, so callers can go through it while the publisher keeps
    // logging.
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Counts lines containing `part`, each line at most once.
    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& line : Lines()) n += line.find(part) != std::string::npos;
        return n;
    }

private:
    // Mutable so the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class MqttPublisherTest : public ::testing::Test {
protected:
    // Each test starts with a plain broker; tests that need other options kill it and call
    // StartBroker again.
    void SetUp() override { StartBroker(Broker::Options()); }

    // Replaces broker_. The skip returns only from this helper; when it is called from SetUp,
    // gtest then leaves out the test body.
    void StartBroker(Broker::Options options) {
        broker_ = std::make_unique<Broker>(dir_, options);
        std::string why;
        if (!broker_->Start(&why)) GTEST_SKIP() << why;
    }

    // Short retry delays keep the reconnection tests quick, and "9.9" comes back as the device's
    // sw_version in discovery.
    MqttConfig Config(const std::string& camera = "porch") const {
        MqttConfig config;
        config.host = "127.0.0.1";
        config.port = broker_->Port();
        config.camera = camera;
        config.version = "9.9";
        config.retryFirstMs = 100;
        config.retryMostMs = 400;
        return config;
    }

    TempDir dir_;
    std::unique_ptr<Broker> broker_;
    LogLines log_;
};

// Checks the four discovery configs: their state topics, availability payloads, entity ids and
// shared device. Because they are retained, a client arriving later gets all four too.
TEST_F(MqttPublisherTest, DiscoveryDescribesOneDeviceWithFourEntities) {
    Subscriber sub(broker_->Port(), "homeassistant/#");
    ASSERT_TRUE(sub.WaitSubscribed());
    MqttPublisher publisher(Config(), log_.Sink());
    const MqttTopics& t = publisher.Topics();
    struct Expected {
        std::string topic, stateKey, stateTopic, deviceClass, entityId;
    };
    // The snapshot camera uses "topic" rather than "state_topic" and has no device class; an
    // absent key reads as "" through toString.
    const std::vector<Expected> expected{
        {"homeassistant/binary_sensor/tarnwick_porch/motion/config", "state_topic",
         "tarnwick/porch/activity", "motion", "binary_sensor.tarnwick_porch_motion"},
        {"homeassistant/camera/tarnwick_porch/snapshot/config", "topic", "tarnwick/porch/snapshot",
         "", "camera.tarnwick_porch_snapshot"},
        {"homeassistant/sensor/tarnwick_porch/last_activity/config", "state_topic",
         "tarnwick/porch/last_activity", "timestamp", "sensor.tarnwick_porch_last_activity"},
        {"homeassistant/binary_sensor/tarnwick_porch/camera_problem/config", "state_topic",
         "tarnwick/porch/problem", "problem", "binary_sensor.tarnwick_porch_camera_problem"},
    };
    std::vector<std::string> uniqueIds;
    for (const Expected& e : expected) {
        const auto config = sub.WaitFor(e.topic);
        ASSERT_TRUE(config) << e.topic;
        const QJsonObject o = Json(config->payload);
        EXPECT_EQ(o.value(QString::fromStdString(e.stateKey)).toString().toStdString(),
                  e.stateTopic);
        EXPECT_EQ(o.value("device_class").toString().toStdString(), e.deviceClass);
        EXPECT_EQ(o.value("availability_topic").toString().toStdString(), t.availability);
        EXPECT_EQ(o.value("payload_available").toString(), "online");
        EXPECT_EQ(o.value("payload_not_available").toString(), "offline");
        // The entity id Home Assistant is asked for (its "object_id" is no longer read).
        EXPECT_EQ(o.value("default_entity_id").toString().toStdString(), e.entityId);
        EXPECT_FALSE(o.contains("object_id"));
        const QJsonObject device = o.value("device").toObject();
        // All four configs name the same device through the first identifier.
        EXPECT_EQ(device.value("identifiers").toArray().first().toString(), "tarnwick_porch");
        EXPECT_EQ(device.value("name").toString(), "Tarnwick porch");
        EXPECT_EQ(device.value("sw_version").toString(), "9.9");
        if (e.deviceClass == "motion" || e.deviceClass == "problem") {
            EXPECT_EQ(o.value("payload_on").toString(), "ON");
            EXPECT_EQ(o.value("payload_off").toString(), "OFF");
        }
        uniqueIds.push_back(o.value("unique_id").toString().toStdString());
    }
    // After sorting, std::unique returns end() only when no two ids are equal, so every unique_id
    // is distinct.
    std::sort(uniqueIds.begin(), uniqueIds.end());
    EXPECT_EQ(std::unique(uniqueIds.begin(), uniqueIds.end()), uniqueIds.end());
    // Retained: a client that comes later gets them all from the broker.
    Subscriber later(broker_->Port(), "homeassistant/#");
    for (const Expected& e : expected) {
        const auto config = later.WaitFor(e.topic);
        ASSERT_TRUE(config) << e.topic;
        EXPECT_TRUE(config->retained);
    }
}

// An entity id holds lower-case letters, digits and "_" only, whatever the camera id and the
// prefix allow.
TEST(MqttDiscovery, EntityIdsAreValidForAnyCameraAndPrefix) {
    // A mixed-case prefix with a "/" and a camera with a "-" are lower-cased and joined with "_":
    // "Home/Cams" and "cellar-video0" give "home_cams_cellar_video0".
    MqttConfig config;
    config.topicPrefix = "Home/Cams";
    config.camera = "cellar-video0";
    const std::vector<MqttMessage> messages =
        DiscoveryMessages(config, MakeMqttTopics(config.topicPrefix, config.camera));
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(Json(messages[0].payload).value("default_entity_id").toString(),
              "binary_sensor.home_cams_cellar_video0_motion");
    // Everything after the first dot must be lower-case letters, digits or "_".
    for (const MqttMessage& m : messages) {
        const std::string id = Json(m.payload).value("default_entity_id").toString().toStdString();
        const std::size_t dot = id.find('.');
        ASSERT_NE(dot, std::string::npos) << id;
        EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_", dot + 1),
                  std::string::npos)
            << id;
    }
}

// The inner block destroys the publisher, after which "offline" must arrive. A later client then
// finds the last states retained, with nothing logged along the way.
TEST_F(MqttPublisherTest, StatesAreRetainedAndOfflineFollowsAClose) {
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    {
        MqttPublisher publisher(Config(), log_.Sink());
        ASSERT_TRUE(sub.WaitFor("tarnwick/porch/availability", "online"));
        MqttActivity a;
        a.start = 1765800000;
        publisher.ActivityStarted(a);
        ASSERT_TRUE(sub.WaitFor("tarnwick/porch/activity", "ON"));
        a.end = a.start + 7;
        a.peakAreaPercent = 12;
        a.peakSizePercent = 30;
        publisher.ActivityEnded(a);
        // Frozen turns the problem state ON and sends a camera state with "frozen".
        publisher.CameraChanged(MqttCameraState::Frozen, a.end);
        ASSERT_TRUE(sub.WaitFor("tarnwick/porch/problem", "ON"));
        // No recording was set on the activity, so its field is null in the end event.
        const auto end = sub.WaitFor("tarnwick/porch/event", std::nullopt, 2);
        ASSERT_TRUE(end);
        const QJsonObject o = Json(end->payload);
        EXPECT_EQ(o.value("event").toString(), "end");
        EXPECT_EQ(o.value("duration").toInt(), 7);
        EXPECT_EQ(o.value("peak_area_percent").toInt(), 12);
        EXPECT_EQ(o.value("peak_size_percent").toInt(), 30);
        EXPECT_TRUE(o.value("recording").isNull());
        // "start" is written as IsoLocalTime of the start seconds.
        EXPECT_EQ(o.value("start").toString().toStdString(), IsoLocalTime(a.start));
        const auto camera = sub.WaitFor("tarnwick/porch/camera");
        ASSERT_TRUE(camera);
        EXPECT_EQ(Json(camera->payload).value("state").toString(), "frozen");
    }
    // Closed: "offline" was sent before the publisher went.
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/availability", "offline"));
    Subscriber later(broker_->Port());
    for (const auto& [topic, payload] : std::vector<std::pair<std::string, std::string>>{
             {"tarnwick/porch/availability", "offline"},
             {"tarnwick/porch/activity", "OFF"},
             {"tarnwick/porch/problem", "ON"},
             {"tarnwick/porch/last_activity", IsoLocalTime(1765800000)}}) {
        const auto got = later.WaitFor(topic, payload);
        ASSERT_TRUE(got) << topic;
        EXPECT_TRUE(got->retained) << topic;
    }
    EXPECT_TRUE(log_.Lines().empty());
}

// Whoever acts on a start event (a notice with the picture) finds the new snapshot retained.
TEST_F(MqttPublisherTest, TheSnapshotComesBeforeItsStartEvent) {
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    MqttPublisher publisher(Config(), log_.Sink());
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/availability", "online"));
    const std::string jpeg = dir_ / "a.jpg";
    // A few bytes are enough; only their exact equality with the retained snapshot is checked.
    WriteFile(jpeg, "\xff\xd8 picture \xff\xd9", 0644);
    MqttActivity a;
    a.start = 1765800000;
    a.snapshot = jpeg;
    publisher.ActivityStarted(a);
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/event"));
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/snapshot"));
    std::vector<std::string> order;
    for (const Received& r : sub.Messages()) {
        if (r.topic == "tarnwick/porch/event" || r.topic == "tarnwick/porch/snapshot")
            order.push_back(r.topic);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"tarnwick/porch/snapshot", "tarnwick/porch/event"}));
    EXPECT_EQ(sub.On("tarnwick/porch/snapshot").at(0).payload, ReadText(jpeg));
}

// Start and end at the same second, and lost then back at once, must each still show as separate
// changes. Both topics read OFF at connection, then ON, then OFF.
TEST_F(MqttPublisherTest, AnActivityShorterThanOneSendStillShowsOnThenOff) {
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    MqttPublisher publisher(Config(), log_.Sink());
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/availability", "online"));
    MqttActivity a;
    a.start = 1765800000;
    a.end = a.start;
    publisher.ActivityStarted(a);
    publisher.ActivityEnded(a);
    publisher.CameraChanged(MqttCameraState::Lost, a.start);
    publisher.CameraChanged(MqttCameraState::Back, a.start);
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/activity", "OFF", 2));
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/problem", "OFF", 2));
    std::vector<std::string> activity, problem;
    for (const Received& r : sub.On("tarnwick/porch/activity")) activity.push_back(r.payload);
    for (const Received& r : sub.On("tarnwick/porch/problem")) problem.push_back(r.payload);
    EXPECT_EQ(activity, (std::vector<std::string>{"OFF", "ON", "OFF"}));
    EXPECT_EQ(problem, (std::vector<std::string>{"OFF", "ON", "OFF"}));
}

// Twenty start events are queued and Close is given no time at all, yet "offline" still reaches
// the subscriber.
TEST_F(MqttPublisherTest, CloseWithoutTimeToSendStillLeavesOffline) {
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    MqttPublisher publisher(Config(), log_.Sink());
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/availability", "online"));
    MqttActivity a;
    a.start = 1765800000;
    for (int i = 0; i < 20; ++i) publisher.ActivityStarted(a);
    publisher.Close(0);
    EXPECT_TRUE(sub.WaitFor("tarnwick/porch/availability", "offline"));
}

// A listener that accepts and drops each connection takes the broker's port, so the publisher
// keeps retrying without ever connecting. With room for three events, five starts drop two.
TEST_F(MqttPublisherTest, BrokerAwayAtStartIsToldOnceAndQueuedEventsArriveLater) {
    broker_->Kill();
    // Where the broker was, connections are taken and closed at once: each try is counted.
    ClosingListener away(broker_->Port());
    ASSERT_TRUE(away.Listening());
    MqttConfig config = Config();
    config.queueEvents = 3;
    MqttPublisher publisher(config, log_.Sink());
    MqttActivity a;
    a.start = 1765800000;
    for (int i = 0; i < 5; ++i) publisher.ActivityStarted(a);  // two do not fit
    EXPECT_EQ(publisher.Dropped(), 2u);
    // At least four tries were made, yet only one line was logged.
    ASSERT_TRUE(WaitUntil([&] { return away.Accepted() >= 4; }));
    EXPECT_EQ(log_.Lines().size(), 1u) << ::testing::PrintToString(log_.Lines());
    EXPECT_EQ(log_.Count("no connection to the broker at 127.0.0.1:"), 1u);
    EXPECT_FALSE(publisher.Connected());
    // The listener is stopped so the broker can take the same port again.
    away.Stop();

    std::string why;
    ASSERT_TRUE(broker_->Start(&why)) << why;
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    // The queued events arrive once the broker is back, and the connection is reported once.
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/event", std::nullopt, 3));
    EXPECT_TRUE(publisher.Connected());
    EXPECT_EQ(log_.Count("connected to the broker"), 1u);
}

// More changes of state than the queue holds while the broker is away: the latest, kept aside,
// must still be the one the broker retains once the queued ones have gone out.
TEST_F(MqttPublisherTest, AfterALongOutageTheLatestStateIsTheOneRetained) {
    // With no broker and no listener, the connection attempts fail.
    broker_->Kill();
    MqttConfig config = Config();
    config.queueEvents = 3;
    MqttPublisher publisher(config, log_.Sink());
    MqttActivity a;
    a.start = 1765800000;
    a.end = a.start + 1;
    // Queued: ON, start, end, OFF, ON, start; the last end and its OFF do not fit.
    publisher.ActivityStarted(a);
    publisher.ActivityEnded(a);
    publisher.ActivityStarted(a);
    publisher.ActivityEnded(a);
    // The queue holds start, end and start, so only the second end is dropped. Its OFF is kept
    // aside and must be sent after the queued messages, even though the queued states end with ON.
    EXPECT_EQ(publisher.Dropped(), 1u);

    std::string why;
    ASSERT_TRUE(broker_->Start(&why)) << why;
    Subscriber sub(broker_->Port(), "tarnwick/porch/#");
    ASSERT_TRUE(sub.WaitSubscribed());
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/event", std::nullopt, 3));
    // Three events and a final OFF show that the state kept aside went out after the queue.
    EXPECT_TRUE(WaitUntil([&] {
        const auto activity = sub.On("tarnwick/porch/activity");
        return !activity.empty() && activity.back().payload == "OFF" &&
               sub.On("tarnwick/porch/event").size() == 3;
    })) << "the motion sensor was left at "
        << sub.On("tarnwick/porch/activity").back().payload;
    // A client subscribing afterwards reads the retained state, which must be OFF, not the ON left
    // by the queue.
    Subscriber later(broker_->Port(), "tarnwick/porch/activity");
    const auto retained = later.WaitFor("tarnwick/porch/activity");
    ASSERT_TRUE(retained);
    EXPECT_EQ(retained->payload, "OFF");
}

// The network thread held where no time limit reaches it (a snapshot on a hung network file
// system, here a pipe nobody writes into; a name lookup is another): Close still returns in
// its time, and the thread ends on its own once it is let go.
TEST_F(MqttPublisherTest, CloseReturnsWhileTheNetworkThreadIsHeld) {
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    const std::string pipe = dir_ / "snapshot.jpg";
    // The snapshot is a named pipe: reading it blocks the network thread while nothing is written.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto publisher = std::make_unique<MqttPublisher>(Config(), log_.Sink());
    ASSERT_TRUE(sub.WaitFor("tarnwick/porch/availability", "online"));
    MqttActivity a;
    a.start = 1765800000;
    a.snapshot = pipe;
    publisher->ActivityStarted(a);
    // The pipe has a reader once the thread opens it; kept open, it leaves the thread reading.
    int writer = -1;
    // Opening a pipe for writing with O_NONBLOCK fails while it has no reader, so this loop
    // retries until the network thread has opened it.
    ASSERT_TRUE(WaitUntil([&] {
        writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return writer >= 0;
    }));
    // Close runs on another thread so the test can bound its wait by kDeadline.
    auto closed = std::async(std::launch::async, [&] { publisher->Close(0); });
    const bool returned = closed.wait_for(kDeadline) == std::future_status::ready;
    ::close(writer);
    closed.wait();
    EXPECT_TRUE(returned) << "Close waited for the network thread";
    // Destroying the publisher after the thread is let go still sends "offline".
    publisher.reset();
    EXPECT_TRUE(sub.WaitFor("tarnwick/porch/availability", "offline"));
}

// The owner's log is called on the network thread, some of it from inside the library's
// callbacks: what it throws stays there, and the publisher goes on.
TEST_F(MqttPublisherTest, ALogThatThrowsStopsNothing) {
    broker_->Kill();
    std::atomic<int> told{0};
    MqttPublisher publisher(Config(), [&](MqttPublisher::Note, const std::string&) {
        ++told;
        throw std::runtime_error("the log is full");
    });
    // The first call to the log reports the outage, and its exception must not stop the publisher.
    ASSERT_TRUE(WaitUntil([&] { return told.load() >= 1; }));
    MqttActivity a;
    a.start = 1765800000;
    publisher.ActivityStarted(a);
    std::string why;
    ASSERT_TRUE(broker_->Start(&why)) << why;
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    EXPECT_TRUE(sub.WaitFor("tarnwick/porch/event"));
    // Exactly two calls: the outage and the connection that follows it, with no more from retries
    // or thrown exceptions.
    EXPECT_EQ(told.load(), 2);  // the outage, and the connection after it
}

TEST_F(MqttPublisherTest, WrongCredentialsAreToldOnceAndRetried) {
    const std::string passwd = FindProgram("mosquitto_passwd");
    if (passwd.empty()) GTEST_SKIP() << "mosquitto_passwd is not installed";
    // The users file knows "cam" with the right password only; the publisher is first given a
    // wrong one.
    const std::string users = dir_ / "users";
    ASSERT_EQ(Shell(Quote(passwd) + " -c -b " + Quote(users) + " cam right-pass >/dev/null 2>&1"),
              0);
    ::chmod(users.c_str(), 0644);
    broker_->Kill();
    Broker::Options options;
    options.passwordFile = users;
    StartBroker(options);

    MqttConfig config = Config();
    config.username = "cam";
    config.password = "wrong-pass";
    {
        MqttPublisher publisher(config, log_.Sink());
        // The broker has said no three times at least.
        ASSERT_TRUE(WaitUntil([&] {
            const std::string log = broker_->Log();
            std::size_t n = 0;
            for (std::size_t at = log.find("not authorised"); at != std::string::npos;
                 at = log.find("not authorised", at + 1))
                ++n;
            return n >= 3;
        })) << broker_->Log();
        EXPECT_FALSE(publisher.Connected());
    }
    // The publisher has been destroyed here, yet three or more refusals produced one line, which
    // does not include the password.
    const std::vector<std::string> lines = log_.Lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("refused the connection"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("not authorised"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("wrong-pass"), std::string::npos);

    // With the right password and a fresh sink, the publisher connects and logs nothing.
    config.password = "right-pass";
    LogLines good;
    MqttPublisher publisher(config, good.Sink());
    EXPECT_TRUE(WaitUntil([&] { return publisher.Connected(); }));
    EXPECT_TRUE(good.Lines().empty());
}

// The broker serves the "right" certificate on a separate TLS port while the subscriber stays on
// the plain one. A publisher trusting the "other" authority fails verification, logs once and
// publishes nothing; trusting the right one, it connects.
TEST_F(MqttPublisherTest, TlsChecksTheBrokersCertificate) {
    if (!MakeCertificates(dir_, "right") || !MakeCertificates(dir_, "other"))
        GTEST_SKIP() << "the openssl command cannot make certificates";
    broker_->Kill();
    // A free loopback port is picked for the broker's TLS listener.
    const int tlsPort = tarnwick::testing::FreeLoopbackPort(SOCK_STREAM);
    Broker::Options options;
    options.tlsPort = tlsPort;
    options.certFile = dir_ / "right/server.crt";
    options.keyFile = dir_ / "right/server.key";
    StartBroker(options);
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());

    MqttConfig config = Config("tls");
    config.tls = true;
    config.port = tlsPort;
    config.caFile = dir_ / "other/ca.crt";
    {
        MqttPublisher refused(config, log_.Sink());
        ASSERT_TRUE(WaitUntil([&] { return log_.Lines().size() == 1; }));
        EXPECT_NE(log_.Lines()[0].find("certificate verify failed"), std::string::npos)
            << log_.Lines()[0];
        EXPECT_FALSE(refused.Connected());
    }
    // The refused publisher never connected, so no availability of any kind was published for it.
    EXPECT_TRUE(sub.On("tarnwick/tls/availability").empty());

    config.caFile = dir_ / "right/ca.crt";
    {
        LogLines good;
        MqttPublisher publisher(config, good.Sink());
        ASSERT_TRUE(sub.WaitFor("tarnwick/tls/availability", "online"));
        EXPECT_TRUE(good.Lines().empty());
    }
}

// The certificate is signed by the authority the publisher trusts, but names only
// elsewhere.example, not the address connected to, so verification must still fail.
TEST_F(MqttPublisherTest, TlsRefusesACertificateForAnotherName) {
    if (!MakeCertificates(dir_, "misnamed", "DNS:elsewhere.example"))
        GTEST_SKIP() << "the openssl command cannot make certificates";
    broker_->Kill();
    const int tlsPort = tarnwick::testing::FreeLoopbackPort(SOCK_STREAM);
    Broker::Options options;
    options.tlsPort = tlsPort;
    options.certFile = dir_ / "misnamed/server.crt";
    options.keyFile = dir_ / "misnamed/server.key";
    StartBroker(options);
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());

    // Signed by the authority given, but for another host than the one connected to.
    MqttConfig config = Config("tls");
    config.tls = true;
    config.port = tlsPort;
    config.caFile = dir_ / "misnamed/ca.crt";
    MqttPublisher refused(config, log_.Sink());
    ASSERT_TRUE(WaitUntil([&] { return log_.Lines().size() == 1; }));
    EXPECT_NE(log_.Lines()[0].find("certificate verify failed"), std::string::npos)
        << log_.Lines()[0];
    EXPECT_FALSE(refused.Connected());
    // An explicit Close with no time given, before checking that nothing was published.
    refused.Close(0);
    EXPECT_TRUE(sub.On("tarnwick/tls/availability").empty());
}

// MakeMqttConfig reduces a camera name full of topic separators, wildcards, a newline and quotes
// to "evil_sys". Every topic published then stays within its own levels.
TEST_F(MqttPublisherTest, HostileCameraNamePublishesUnderItsOwnLevelOnly) {
    Subscriber sub(broker_->Port());
    ASSERT_TRUE(sub.WaitSubscribed());
    MqttSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = broker_->Port();
    settings.Camera = QString::fromUtf8("../#/+\n\"evil\"/$SYS");
    MqttConfig config = MakeMqttConfig(settings, "h", "s");
    ASSERT_EQ(config.camera, "evil_sys");
    {
        MqttPublisher publisher(config, log_.Sink());
        MqttActivity a;
        a.start = 1765800000;
        publisher.ActivityStarted(a);
        ASSERT_TRUE(sub.WaitFor("tarnwick/evil_sys/event"));
    }
    ASSERT_TRUE(sub.WaitFor("tarnwick/evil_sys/availability", "offline"));
    for (const Received& r : sub.Messages()) {
        // rfind with position 0 only matches at the start, so this is a prefix test.
        const bool discovery = r.topic.rfind("homeassistant/", 0) == 0;
        EXPECT_TRUE(discovery || r.topic.rfind("tarnwick/evil_sys/", 0) == 0) << r.topic;
        // Discovery topics have four slashes, such as
        // "homeassistant/binary_sensor/tarnwick_evil_sys/motion/config". Own topics have two, such
        // as "tarnwick/evil_sys/event", so no extra levels slipped in.
        EXPECT_EQ(std::count(r.topic.begin(), r.topic.end(), '/'), discovery ? 4 : 2) << r.topic;
    }
    // The camera field in the event payload carries the reduced name too.
    EXPECT_EQ(Json(sub.On("tarnwick/evil_sys/event").at(0).payload).value("camera").toString(),
              "evil_sys");
}

}  // namespace
}  // namespace tarnwick::mqtt::testing
