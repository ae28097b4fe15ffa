// The program's side: section "MQTT" read at the detector's start, the activity's start and end
// and the camera watchdog's states on the broker, the connection kept from one start to the next.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include "MqttTestSupport.h"
#include "core/AppError.h"
#include "engine/MotionEngine.h"
#include "monitor/MonitorActivity.h"
#include "platform/MemorySettingsStore.h"

namespace tarnwick::mqtt::testing {
namespace {

// Drives MonitorActivity directly, with settings held in memory and motion decisions made by hand,
// against a private broker.
TEST(MonitorMqtt, TheProgramPublishesActivitiesAndCameraStates) {
    TempDir dir;
    Broker broker(dir);
    std::string why;
    if (!broker.Start(&why)) GTEST_SKIP() << why;
    Subscriber sub(broker.Port());
    ASSERT_TRUE(sub.WaitSubscribed());

    // MQTT is configured through its section in the store. The camera "Desk" shows up in topics as
    // "desk".
    MemorySettingsStore store;
    store.SaveSetting(kAppTitle, QStringLiteral("Recording"), QStringLiteral("Notify"), "0");
    store.SaveSetting(kAppTitle, QStringLiteral("Recording"), QStringLiteral("ActivityLog"),
                      QString::fromStdString(dir / "activity.log"));
    store.SaveSetting(kAppTitle, kMqttSection, "Host", "127.0.0.1");
    store.SaveSetting(kAppTitle, kMqttSection, "Port", QString::number(broker.Port()));
    store.SaveSetting(kAppTitle, kMqttSection, "Camera", "Desk");
    std::vector<QString> problems;
    // Collects any text the activity reports through its callback; it must still be empty at the
    // end.
    MonitorActivity activity([&](const QString& text) { problems.push_back(text); });
    activity.Load(store, QLocale::c());
    BITMAPINFOHEADER format;
    format.biWidth = 32;
    format.biHeight = 24;
    format.biBitCount = 24;
    // The format is a 32×24, 24-bit frame, matching the engine below.
    activity.Start(format, 0, 10);
    ASSERT_TRUE(sub.WaitFor("tarnwick/desk/availability", "online"));

    MotionParameters params;
    // The engine watches the whole 32×24 frame. The test sets AttentionOn itself, so an activity
    // starts and ends without any frames.
    MotionEngine engine(
        params, VideoFrameFormat{32, 24, 24},
        [] {
            return WatchRect{0, 0, 32, 24};
        },
        [](int) { return false; }, [] { return DateTime{0}; }, [] {});
    engine.AttentionOn = true;
    // Attention on, then off at a later time, gives one activity's start and then its end.
    activity.AfterDecision(engine, nullptr, 1765800000, false, false);
    engine.AttentionOn = false;
    activity.AfterDecision(engine, nullptr, 1765800004, false, false);
    const auto end = sub.WaitFor("tarnwick/desk/event", std::nullopt, 2);
    ASSERT_TRUE(end);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(end->payload)).object();
    EXPECT_EQ(o.value("event").toString(), "end");
    EXPECT_EQ(o.value("camera").toString(), "desk");
    EXPECT_EQ(sub.On("tarnwick/desk/activity").back().payload, "OFF");

    // A "camera frozen" text turns the problem state ON and puts a "frozen" state on the camera
    // topic. "camera back" turns it OFF again.
    activity.LogCamera(1765800010, QStringLiteral("camera frozen"));
    EXPECT_TRUE(sub.WaitFor("tarnwick/desk/problem", "ON"));
    activity.LogCamera(1765800020, QStringLiteral("camera back"));
    EXPECT_TRUE(sub.WaitFor("tarnwick/desk/problem", "OFF"));
    ASSERT_TRUE(sub.WaitFor("tarnwick/desk/camera", std::nullopt, 2));
    const auto states = sub.On("tarnwick/desk/camera");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_NE(states[0].payload.find("\"state\":\"frozen\""), std::string::npos);
    EXPECT_NE(states[1].payload.find("\"state\":\"back\""), std::string::npos);

    // The next start with the same section keeps the connection: no second "online".
    activity.Stop();
    activity.Load(store, QLocale::c());
    activity.LogCamera(1765800030, QStringLiteral("camera lost"));
    ASSERT_TRUE(sub.WaitFor("tarnwick/desk/problem", "ON", 2));
    EXPECT_EQ(sub.On("tarnwick/desk/availability").size(), 1u);

    // A bad section stops the start with the key named; switched off, "offline" follows.
    store.SaveSetting(kAppTitle, kMqttSection, "Port", "x");
    EXPECT_THROW(activity.Load(store, QLocale::c()), AppError);
    store.SaveSetting(kAppTitle, kMqttSection, "Port", QString::number(broker.Port()));
    // An empty host switches MQTT off, and the connection closes with "offline".
    store.SaveSetting(kAppTitle, kMqttSection, "Host", "");
    activity.Load(store, QLocale::c());
    EXPECT_TRUE(sub.WaitFor("tarnwick/desk/availability", "offline"));
    // None of the above, including the thrown error, was reported through the callback.
    EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace tarnwick::mqtt::testing
