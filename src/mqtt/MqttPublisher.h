// The activities of one camera on an MQTT broker, with Home Assistant discovery: the same for
// the program and tarnwick-detect. The detector only hands events over; a network thread of
// the publisher's own connects, reconnects and sends, so no frame ever waits for the broker.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mqtt/MqttSettings.h"

namespace tarnwick {

// The topics of one camera: PREFIX/CAMERA/...
struct MqttTopics {
    std::string availability;  // "online", or "offline" (also the last will); retained
    std::string activity;      // "ON" while an activity lasts, else "OFF"; retained
    std::string event;         // the JSON of each start and end
    std::string snapshot;      // the JPEG of the latest activity's snapshot; retained
    std::string lastActivity;  // the latest activity's start, ISO 8601; retained
    std::string camera;        // the JSON of each camera lost, frozen and back
    std::string problem;       // "ON" while the camera is lost or frozen, else "OFF"; retained
    // Home Assistant's id of the device: the prefix and the camera, as ids are written.
    std::string node;
};

MqttTopics MakeMqttTopics(const std::string& topicPrefix, const std::string& camera);

struct MqttMessage {
    std::string topic;
    std::string payload;
    bool retain = false;
};

// The retained Home Assistant discovery configs of one camera, one device for all of them: a
// motion binary sensor, a camera entity showing the snapshot, a timestamp sensor of the last
// activity and a problem binary sensor for the camera watchdog.
std::vector<MqttMessage> DiscoveryMessages(const MqttConfig& config, const MqttTopics& topics);

// One activity as the events tell it.
struct MqttActivity {
    std::time_t start = 0;
    std::time_t end = 0;  // with `ended`
    bool ended = false;
    std::string recording;     // empty: not recorded
    std::string snapshot;      // empty: none
    int peakAreaPercent = -1;  // -1: none taken
    int peakSizePercent = -1;
};

// `time` as ISO 8601 local time with its offset: 2026-12-15T14:30:05+01:00.
std::string IsoLocalTime(std::time_t time);

// The event's JSON: camera, event ("start" or "end"), start, end, duration in seconds, the
// recording and snapshot paths, the peak area and size percentages; null for what is not known.
std::string ActivityEventJson(const std::string& camera, const MqttActivity& activity);

enum class MqttCameraState { Lost, Frozen, Back };

class MqttPublisher {
public:
    // Told (on the network thread) when the broker cannot be reached or refuses the
    // connection (once per outage) and when it is reached again after that, with the line to
    // print (in English, naming the broker and why).
    enum class Note { Outage, Connected };
    using Log = std::function<void(Note note, const std::string& line)>;

    // Starts the network thread, which connects in the background.
    MqttPublisher(MqttConfig config, Log log);
    // Close(2000).
    ~MqttPublisher();
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // Called by the detector; none of them waits for the network.
    void ActivityStarted(const MqttActivity& activity);
    void ActivityEnded(const MqttActivity& activity);
    void CameraChanged(MqttCameraState state, std::time_t at);

    // Sends what is still queued and "offline", then disconnects; gives the broker at most
    // `waitMs` to take it (nothing is waited for while it is away). When that is not enough the
    // connection is dropped, so that the broker's last will says "offline". Further events are
    // dropped. The wait stays bounded while the network thread is held up where no time limit
    // reaches it (a name lookup, a snapshot on a hung network file system): a second after
    // `waitMs` the thread is left to end on its own, and the log is not called any more.
    void Close(int waitMs);

    // Events that did not fit the queue (or came after Close).
    std::uint64_t Dropped() const;
    // Whether the broker has accepted the connection and it still stands.
    bool Connected() const;
    const MqttTopics& Topics() const;
    const MqttConfig& Config() const;

private:
    // The queue, the connection and the network thread's state, shared with that thread so
    // that a thread left behind by Close still has them.
    class Link;
    std::shared_ptr<Link> link_;
    std::thread thread_;
};

}  // namespace tarnwick
