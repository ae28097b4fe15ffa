// Section "MQTT": the camera id that no name can turn into other topics, the default id that
// never carries a URL's password, the topic prefix's checks and the password file's mode.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "MqttTestSupport.h"
#include "core/AppError.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSettings.h"
#include "platform/MemorySettingsStore.h"

namespace tarnwick::mqtt::testing {
namespace {

struct IdCase {
    std::string given;
    std::string id;
};

class CameraIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(CameraIds, KeepOnlyOneTopicLevelWithoutWildcards) {
    const std::string id = CameraId(GetParam().given);
    EXPECT_EQ(id, GetParam().id);
    EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CameraIds,
    ::testing::Values(IdCase{"Garage Door", "garage_door"}, IdCase{"front-yard_2", "front-yard_2"},
                      IdCase{"a/+/#", "a"}, IdCase{"../../x", "x"}, IdCase{"$SYS/#", "sys"},
                      IdCase{"cam\n\x01/evil", "cam_evil"},
                      IdCase{"\xd0\x9a\xd1\x83\xd1\x85\xd0\xbd\xd1\x8f", "camera"},
                      IdCase{"", "camera"}, IdCase{"///", "camera"},
                      IdCase{std::string(80, 'a') + "/b", std::string(64, 'a')}));

TEST(DefaultCameraId, NamesHostAndSourceWithoutCredentials) {
    EXPECT_EQ(DefaultCameraId("Cellar", "/dev/video0"), "cellar-video0");
    EXPECT_EQ(DefaultCameraId("cellar", "-"), "cellar-stdin");
    EXPECT_EQ(DefaultCameraId("cellar", "test"), "cellar-test");
    const std::string id = DefaultCameraId("cellar", "rtsp://admin:s3cret@10.0.0.5:554/stream1");
    EXPECT_EQ(id, "cellar-rtsp_10_0_0_5_554_stream1");
    EXPECT_EQ(id.find("s3cret"), std::string::npos);
    EXPECT_EQ(id.find("admin"), std::string::npos);
}

TEST(TopicPrefix, RefusesWhatWouldChangeTheTopics) {
    EXPECT_EQ(TopicPrefixProblem("tarnwick"), "");
    EXPECT_EQ(TopicPrefixProblem("home/cameras"), "");
    for (const std::string& bad :
         std::vector<std::string>{"", "a/+", "a/#", "$SYS", "/a", "a/", "a//b",
                                  std::string("a\0b", 3), "a\x01", "\xff"}) {
        EXPECT_NE(TopicPrefixProblem(bad), "") << "prefix " << ::testing::PrintToString(bad);
    }
}

TEST(PasswordFile, ReadableByOthersIsRefusedWithoutShowingThePassword) {
    TempDir dir;
    const std::string path = dir / "password";
    WriteFile(path, "s3cret-pass\nsecond line\n", 0644);
    try {
        ReadPasswordFile(path);
        FAIL() << "a file others may read was taken";
    } catch (const AppError& e) {
        EXPECT_NE(e.description().find("права 0644"), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("chmod 600 " + path), std::string::npos);
        EXPECT_EQ(e.description().find("s3cret"), std::string::npos);
    }
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(ReadPasswordFile(path), "s3cret-pass");
    ::chmod(path.c_str(), 0400);
    EXPECT_EQ(ReadPasswordFile(path), "s3cret-pass");
    EXPECT_THROW(ReadPasswordFile(dir / "missing"), AppError);
    EXPECT_THROW(ReadPasswordFile(dir.path().string()), AppError);
}

// A named pipe given as the password file is refused at once: opening it waits for a writer,
// and it is read on the window's thread at each detector start.
TEST(PasswordFile, APipeIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    const std::string path = dir / "password";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto read = std::async(std::launch::async, [&] {
        try {
            ReadPasswordFile(path);
            return std::string("taken");
        } catch (const AppError& e) {
            return e.description();
        }
    });
    const bool returned = read.wait_for(kDeadline) == std::future_status::ready;
    if (!returned) ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    const std::string answer = read.get();
    EXPECT_TRUE(returned) << "the pipe was waited on";
    EXPECT_NE(answer.find("не является обычным файлом"), std::string::npos) << answer;
}

TEST(MqttSettings, LoadsTheSectionAndMakesTheConfig) {
    MemorySettingsStore store;
    MqttSettings off = LoadMqttSettings(store);
    EXPECT_FALSE(off.On());
    EXPECT_EQ(off.TopicPrefix, "tarnwick");

    store.SaveSetting(kAppTitle, kMqttSection, "Host", "broker.local");
    store.SaveSetting(kAppTitle, kMqttSection, "TLS", "1");
    store.SaveSetting(kAppTitle, kMqttSection, "Camera", "Porch/+");
    MqttConfig config = MakeMqttConfig(LoadMqttSettings(store), "host", "/dev/video0");
    EXPECT_EQ(config.host, "broker.local");
    EXPECT_EQ(config.port, kMqttTlsPort);
    EXPECT_TRUE(config.tls);
    EXPECT_EQ(config.camera, "porch");

    store.SaveSetting(kAppTitle, kMqttSection, "TLS", "0");
    store.SaveSetting(kAppTitle, kMqttSection, "Camera", "");
    config = MakeMqttConfig(LoadMqttSettings(store), "host", "/dev/video0");
    EXPECT_EQ(config.port, kMqttPort);
    EXPECT_EQ(config.camera, "host-video0");

    for (const char* bad : {"x", "70000", "-1", "1883.5", "0"}) {
        store.SaveSetting(kAppTitle, kMqttSection, "Port", bad);
        EXPECT_THROW(LoadMqttSettings(store), AppError) << bad;
    }
    store.SaveSetting(kAppTitle, kMqttSection, "Port", "1884");
    store.SaveSetting(kAppTitle, kMqttSection, "TopicPrefix", "a/#");
    EXPECT_THROW(MakeMqttConfig(LoadMqttSettings(store), "host", "x"), AppError);
}

TEST(MqttTopics, HostileCameraNameStaysOneLevel) {
    MemorySettingsStore store;
    store.SaveSetting(kAppTitle, kMqttSection, "Host", "b");
    store.SaveSetting(kAppTitle, kMqttSection, "Camera", "x/../#/+/\n$SYS");
    const MqttConfig config = MakeMqttConfig(LoadMqttSettings(store), "h", "s");
    const MqttTopics topics = MakeMqttTopics(config.topicPrefix, config.camera);
    for (const std::string& topic :
         {topics.availability, topics.activity, topics.event, topics.snapshot, topics.lastActivity,
          topics.camera, topics.problem}) {
        EXPECT_EQ(topic.rfind("tarnwick/x_sys/", 0), 0u) << topic;
        EXPECT_EQ(std::count(topic.begin(), topic.end(), '/'), 2) << topic;
        EXPECT_EQ(topic.find_first_of("+#"), std::string::npos) << topic;
    }
    for (const MqttMessage& m : DiscoveryMessages(config, topics)) {
        EXPECT_EQ(m.topic.find_first_of("+#"), std::string::npos) << m.topic;
        EXPECT_EQ(std::count(m.topic.begin(), m.topic.end(), '/'), 4) << m.topic;
    }
}

}  // namespace
}  // namespace tarnwick::mqtt::testing
