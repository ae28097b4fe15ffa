#include "mqtt/MqttPublisher.h"

#include <mosquitto.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace tarnwick {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepAliveSeconds = 30;
// Messages handed to the library and not yet acknowledged; more wait in our own queue, so
// that what the library holds stays bounded while the broker is slow.
constexpr std::size_t kMostInflight = 16;
// How long one look at the socket may block before the queue is looked at again.
constexpr int kLoopSliceMs = 50;
// A broker that does not answer a connection in this time (a host that drops the packets) is
// an outage like one that refuses it; the system's own wait would be minutes.
constexpr std::chrono::seconds kConnectAnswer{15};
// A snapshot larger than this is not sent (a broker's default message limit is far above).
constexpr std::size_t kMostSnapshotBytes = 16u << 20;
// Beyond the time Close gives the broker, how long the network thread may take to end before it
// is left to end on its own.
constexpr std::chrono::milliseconds kCloseSlack{1000};

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string JsonOrNull(const std::string& text) {
    return text.empty() ? "null" : JsonString(text);
}

std::string JsonPercent(int percent) {
    return percent < 0 ? "null" : std::to_string(percent);
}

// Home Assistant's object ids: letters, digits, "_" and "-".
std::string NodeId(const std::string& text) {
    std::string id;
    for (unsigned char c : text) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-';
        id += kept ? static_cast<char>(c) : '_';
    }
    return id;
}

// The entity id Home Assistant is asked for: DOMAIN.NAME, the name in lower-case letters,
// digits and "_" only.
std::string EntityId(const std::string& domain, const std::string& name) {
    std::string id = domain + ".";
    for (unsigned char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        id += kept ? static_cast<char>(c) : '_';
    }
    return id;
}

// The fields every entity of the camera shares: its ids, its availability and its device.
std::string CommonFields(const MqttConfig& config, const MqttTopics& topics,
                         const std::string& domain, const std::string& object) {
    std::string device = "{\"identifiers\":[" + JsonString(topics.node) +
                         "],\"name\":" + JsonString("Tarnwick " + config.camera) +
                         ",\"manufacturer\":\"Tarnwick\",\"model\":" + JsonString(config.model);
    if (!config.version.empty()) device += ",\"sw_version\":" + JsonString(config.version);
    device += "}";
    return "\"unique_id\":" + JsonString(topics.node + "_" + object) +
           ",\"default_entity_id\":" + JsonString(EntityId(domain, topics.node + "_" + object)) +
           ",\"availability_topic\":" + JsonString(topics.availability) +
           ",\"payload_available\":\"online\",\"payload_not_available\":\"offline\"" +
           ",\"device\":" + device;
}

}  // namespace

MqttTopics MakeMqttTopics(const std::string& topicPrefix, const std::string& camera) {
    const std::string base = topicPrefix + "/" + camera + "/";
    MqttTopics t;
    t.availability = base + "availability";
    t.activity = base + "activity";
    t.event = base + "event";
    t.snapshot = base + "snapshot";
    t.lastActivity = base + "last_activity";
    t.camera = base + "camera";
    t.problem = base + "problem";
    t.node = NodeId(topicPrefix) + "_" + camera;
    return t;
}

std::vector<MqttMessage> DiscoveryMessages(const MqttConfig& config, const MqttTopics& topics) {
    const std::string root = "homeassistant/";
    const std::string node = topics.node;
    return {
        {root + "binary_sensor/" + node + "/motion/config",
         "{\"name\":\"Motion\",\"device_class\":\"motion\",\"state_topic\":" +
             JsonString(topics.activity) + ",\"payload_on\":\"ON\",\"payload_off\":\"OFF\"," +
             CommonFields(config, topics, "binary_sensor", "motion") + "}",
         true},
        {root + "camera/" + node + "/snapshot/config",
         "{\"name\":\"Snapshot\",\"topic\":" + JsonString(topics.snapshot) + "," +
             CommonFields(config, topics, "camera", "snapshot") + "}",
         true},
        {root + "sensor/" + node + "/last_activity/config",
         "{\"name\":\"Last activity\",\"device_class\":\"timestamp\",\"state_topic\":" +
             JsonString(topics.lastActivity) + "," +
             CommonFields(config, topics, "sensor", "last_activity") + "}",
         true},
        {root + "binary_sensor/" + node + "/camera_problem/config",
         "{\"name\":\"Camera problem\",\"device_class\":\"problem\","
         "\"entity_category\":\"diagnostic\",\"state_topic\":" +
             JsonString(topics.problem) + ",\"payload_on\":\"ON\",\"payload_off\":\"OFF\"," +
             CommonFields(config, topics, "binary_sensor", "camera_problem") + "}",
         true},
    };
}

std::string IsoLocalTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[40];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string iso(text, n);
    // +0100 as +01:00, the form every reader of ISO 8601 takes.
    if (iso.size() >= 5) iso.insert(iso.size() - 2, ":");
    return iso;
}

std::string ActivityEventJson(const std::string& camera, const MqttActivity& a) {
    std::string json = "{\"camera\":" + JsonString(camera) +
                       ",\"event\":" + (a.ended ? "\"end\"" : "\"start\"") +
                       ",\"start\":" + JsonString(IsoLocalTime(a.start));
    if (a.ended) {
        json += ",\"end\":" + JsonString(IsoLocalTime(a.end)) +
                ",\"duration\":" + std::to_string(static_cast<long long>(a.end - a.start));
    } else {
        json += ",\"end\":null,\"duration\":null";
    }
    json += ",\"recording\":" + JsonOrNull(a.recording) +
            ",\"snapshot\":" + JsonOrNull(a.snapshot) +
            ",\"peak_area_percent\":" + JsonPercent(a.peakAreaPercent) +
            ",\"peak_size_percent\":" + JsonPercent(a.peakSizePercent) + "}";
    return json;
}

class MqttPublisher::Link {
public:
    Link(MqttConfig config, Log log);

    void ActivityStarted(const MqttActivity& activity);
    void ActivityEnded(const MqttActivity& activity);
    void CameraChanged(MqttCameraState state, std::time_t at);
    // Asks the network thread to send what it can within `waitMs` and end.
    void RequestClose(int waitMs);
    // The network thread's own work, until a close ends it.
    void Run();
    void MarkEnded();
    // Whether the network thread has ended by `deadline`.
    bool WaitEnded(Clock::time_point deadline);
    // The owner goes without the thread: its log must not be called any more.
    void Abandon();

    std::uint64_t Dropped() const { return dropped_.load(); }
    bool Connected() const { return connected_.load(); }
    const MqttTopics& Topics() const { return topics_; }
    const MqttConfig& Config() const { return config_; }

private:
    // A retained state: its changes go with the events; its latest text is sent again after
    // each reconnection, and whenever a change did not fit the queue, after what is queued.
    struct Slot {
        std::string payload;
        bool set = false;
        bool dirty = false;
    };

    void Enqueue(MqttMessage message);
    void SetSlot(Slot& slot, std::string payload);
    void ChangeState(Slot& slot, const std::string& topic, std::string payload);
    bool Setup();
    void Pump();
    bool Publish(const std::string& topic, const std::string& payload, bool retain);
    void Tell(Note note, const std::string& line);
    void Outage(const std::string& why);
    std::string Why(int rc) const;

    static void OnConnect(struct mosquitto*, void* self, int rc);
    void ConnectAnswered(int rc);
    static void OnPublish(struct mosquitto*, void* self, int mid);
    static void OnLog(struct mosquitto*, void* self, int level, const char* text);

    const MqttConfig config_;
    const MqttTopics topics_;
    const Log log_;
    std::mutex logMutex_;
    bool abandoned_ = false;

    // Shared with the detector's thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    bool threadEnded_ = false;
    std::deque<MqttMessage> events_;  // the events and, retained, the changes of state
    std::size_t queuedEvents_ = 0;    // of them the events, which the queue's bound counts
    Slot activity_, problem_, lastActivity_;
    std::string snapshotPath_;
    bool snapshotDirty_ = false;
    bool closing_ = false;
    Clock::time_point closeBy_;
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<bool> connected_{false};

    // The network thread's own.
    struct mosquitto* mosq_ = nullptr;
    std::set<int> inflight_;
    std::string snapshotBytes_;
    std::string snapshotSent_;  // the path whose bytes are in snapshotBytes_
    std::string lastLibraryError_;
    bool outage_ = false;
    bool everConnected_ = false;
};

MqttPublisher::MqttPublisher(MqttConfig config, Log log)
    : link_(std::make_shared<Link>(std::move(config), std::move(log))) {
    thread_ = std::thread([link = link_] {
        // Signals are the program's: a stop signal goes to a thread that acts on it, and a
        // write into a connection the broker has closed (OpenSSL writes without MSG_NOSIGNAL)
        // fails with EPIPE here instead of ending a program that does not ignore SIGPIPE.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        try {
            link->Run();
        } catch (...) {
            // Out of memory: no more is published; the detector goes on.
        }
        link->MarkEnded();
    });
}

MqttPublisher::~MqttPublisher() {
    Close(2000);
}

void MqttPublisher::ActivityStarted(const MqttActivity& activity) {
    link_->ActivityStarted(activity);
}

void MqttPublisher::ActivityEnded(const MqttActivity& activity) {
    link_->ActivityEnded(activity);
}

void MqttPublisher::CameraChanged(MqttCameraState state, std::time_t at) {
    link_->CameraChanged(state, at);
}

void MqttPublisher::Close(int waitMs) {
    link_->RequestClose(waitMs);
    if (!thread_.joinable()) return;
    if (link_->WaitEnded(Clock::now() + std::chrono::milliseconds(waitMs) + kCloseSlack)) {
        thread_.join();
    } else {
        link_->Abandon();
        thread_.detach();
    }
}

std::uint64_t MqttPublisher::Dropped() const {
    return link_->Dropped();
}

bool MqttPublisher::Connected() const {
    return link_->Connected();
}

const MqttTopics& MqttPublisher::Topics() const {
    return link_->Topics();
}

const MqttConfig& MqttPublisher::Config() const {
    return link_->Config();
}

MqttPublisher::Link::Link(MqttConfig config, Log log)
    : config_(std::move(config)),
      topics_(MakeMqttTopics(config_.topicPrefix, config_.camera)),
      log_(std::move(log)) {
    static std::once_flag init;
    std::call_once(init, [] { mosquitto_lib_init(); });
    SetSlot(activity_, "OFF");
    SetSlot(problem_, "OFF");
}

void MqttPublisher::Link::RequestClose(int waitMs) {
    {
        std::lock_guard lock(mutex_);
        if (!closing_) {
            closing_ = true;
            closeBy_ = Clock::now() + std::chrono::milliseconds(waitMs);
        }
    }
    wake_.notify_one();
}

void MqttPublisher::Link::MarkEnded() {
    {
        std::lock_guard lock(mutex_);
        threadEnded_ = true;
    }
    ended_.notify_all();
}

bool MqttPublisher::Link::WaitEnded(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return ended_.wait_until(lock, deadline, [this] { return threadEnded_; });
}

void MqttPublisher::Link::Abandon() {
    std::lock_guard lock(logMutex_);
    abandoned_ = true;
}

void MqttPublisher::Link::Tell(Note note, const std::string& line) {
    std::lock_guard lock(logMutex_);
    if (abandoned_ || !log_) return;
    // Called on the network thread, often from inside the library's callbacks: nothing the
    // owner's log throws may cross them.
    try {
        log_(note, line);
    } catch (...) {
    }
}

void MqttPublisher::Link::Enqueue(MqttMessage message) {
    {
        std::lock_guard lock(mutex_);
        if (closing_ || queuedEvents_ >= config_.queueEvents) {
            dropped_.fetch_add(1);
            return;
        }
        events_.push_back(std::move(message));
        ++queuedEvents_;
    }
    wake_.notify_one();
}

void MqttPublisher::Link::SetSlot(Slot& slot, std::string payload) {
    slot.payload = std::move(payload);
    slot.set = true;
    slot.dirty = true;
}

void MqttPublisher::Link::ChangeState(Slot& slot, const std::string& topic, std::string payload) {
    {
        std::lock_guard lock(mutex_);
        slot.payload = payload;
        slot.set = true;
        // In line with the events, so that an activity shorter than one look at the queue
        // still shows "ON" before its "OFF"; when the queue is full the slot sends the latest
        // state on its own: a state is never lost.
        if (!closing_ && events_.size() - queuedEvents_ < config_.queueEvents) {
            events_.push_back({topic, std::move(payload), true});
        } else {
            slot.dirty = true;
        }
    }
    wake_.notify_one();
}

void MqttPublisher::Link::ActivityStarted(const MqttActivity& activity) {
    MqttActivity started = activity;
    started.ended = false;
    ChangeState(activity_, topics_.activity, "ON");
    {
        std::lock_guard lock(mutex_);
        if (!activity.snapshot.empty()) {
            snapshotPath_ = activity.snapshot;
            snapshotDirty_ = true;
        }
    }
    Enqueue({topics_.event, ActivityEventJson(config_.camera, started), false});
}

void MqttPublisher::Link::ActivityEnded(const MqttActivity& activity) {
    MqttActivity ended = activity;
    ended.ended = true;
    {
        std::lock_guard lock(mutex_);
        SetSlot(lastActivity_, IsoLocalTime(activity.start));
    }
    Enqueue({topics_.event, ActivityEventJson(config_.camera, ended), false});
    ChangeState(activity_, topics_.activity, "OFF");
}

void MqttPublisher::Link::CameraChanged(MqttCameraState state, std::time_t at) {
    const char* text = state == MqttCameraState::Lost     ? "lost"
                       : state == MqttCameraState::Frozen ? "frozen"
                                                          : "back";
    ChangeState(problem_, topics_.problem, state == MqttCameraState::Back ? "OFF" : "ON");
    Enqueue({topics_.camera,
             "{\"camera\":" + JsonString(config_.camera) + ",\"state\":\"" + text +
                 "\",\"time\":" + JsonString(IsoLocalTime(at)) + "}",
             false});
}

std::string MqttPublisher::Link::Why(int rc) const {
    std::string why = rc == MOSQ_ERR_ERRNO ? std::string(std::strerror(errno))
                                           : std::string(mosquitto_strerror(rc));
    if (!lastLibraryError_.empty()) why += " (" + lastLibraryError_ + ")";
    return why;
}

void MqttPublisher::Link::Outage(const std::string& why) {
    connected_ = false;
    if (outage_) return;
    outage_ = true;
    Tell(Note::Outage, "MQTT: no connection to the broker at " + config_.host + ":" +
                           std::to_string(config_.port) + ": " + why +
                           "; events are kept while they fit and the connection is tried again");
}

// The library's callbacks let no exception out (a C library cannot pass one on): what fails
// there, only for want of memory, leaves the message to the next connection.
void MqttPublisher::Link::OnLog(struct mosquitto*, void* self, int level, const char* text) {
    try {
        if ((level & MOSQ_LOG_ERR) && text != nullptr)
            static_cast<Link*>(self)->lastLibraryError_ = text;
    } catch (...) {
    }
}

void MqttPublisher::Link::OnConnect(struct mosquitto*, void* self, int rc) {
    try {
        static_cast<Link*>(self)->ConnectAnswered(rc);
    } catch (...) {
    }
}

void MqttPublisher::Link::ConnectAnswered(int rc) {
    if (rc != 0) {
        // The broker answered and said no: the same answer comes at every try, so it is told
        // once, plainly, and the detector goes on.
        Outage(std::string("the broker refused the connection: ") + mosquitto_connack_string(rc));
        return;
    }
    connected_ = true;
    inflight_.clear();
    if (outage_) {
        Tell(Note::Connected, "MQTT: connected to the broker at " + config_.host + ":" +
                                  std::to_string(config_.port) + (everConnected_ ? " again" : ""));
    }
    outage_ = false;
    everConnected_ = true;
    lastLibraryError_.clear();
    // A broker started afresh has forgotten every retained message: all are sent again.
    for (const MqttMessage& m : DiscoveryMessages(config_, topics_))
        Publish(m.topic, m.payload, true);
    Publish(topics_.availability, "online", true);
    std::lock_guard lock(mutex_);
    for (Slot* slot : {&activity_, &problem_, &lastActivity_}) slot->dirty = slot->set;
    snapshotDirty_ = !snapshotPath_.empty();
}

void MqttPublisher::Link::OnPublish(struct mosquitto*, void* self, int mid) {
    static_cast<Link*>(self)->inflight_.erase(mid);  // std::set::erase throws nothing
}

bool MqttPublisher::Link::Publish(const std::string& topic, const std::string& payload,
                                  bool retain) {
    int mid = 0;
    const int rc = mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.data(), 1, retain);
    if (rc != MOSQ_ERR_SUCCESS) return false;
    inflight_.insert(mid);
    return true;
}

bool MqttPublisher::Link::Setup() {
    const std::string id = "tarnwick-" + config_.camera + "-" + std::to_string(::getpid());
    mosq_ = mosquitto_new(id.c_str(), true, this);
    if (mosq_ == nullptr) {
        Outage("the MQTT client cannot be made");
        return false;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, &Link::OnConnect);
    mosquitto_publish_callback_set(mosq_, &Link::OnPublish);
    mosquitto_log_callback_set(mosq_, &Link::OnLog);
    static const char kOffline[] = "offline";
    int rc = mosquitto_will_set(mosq_, topics_.availability.c_str(), sizeof kOffline - 1, kOffline,
                                1, true);
    if (rc == MOSQ_ERR_SUCCESS && !config_.username.empty()) {
        rc = mosquitto_username_pw_set(
            mosq_, config_.username.c_str(),
            config_.password.empty() ? nullptr : config_.password.c_str());
    }
    if (rc == MOSQ_ERR_SUCCESS && config_.tls) {
        // The broker's certificate and its name are always checked: a TLS connection to a
        // broker that cannot prove itself is no better than none.
        if (config_.caFile.empty()) {
            rc = mosquitto_int_option(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            rc = mosquitto_tls_set(mosq_, config_.caFile.c_str(), nullptr, nullptr, nullptr,
                                   nullptr);
        }
        if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(mosq_, 1, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(mosq_, false);
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        Outage("the MQTT client cannot be set up: " + Why(rc));
        return false;
    }
    return true;
}

void MqttPublisher::Link::Pump() {
    while (inflight_.size() < kMostInflight) {
        MqttMessage message;
        bool snapshot = false;
        std::string snapshotPath;
        {
            std::lock_guard lock(mutex_);
            // The snapshot before the start event it belongs to, so that whoever acts on the
            // event finds it retained. Then the queue: it may still hold older changes of a
            // state whose latest did not fit, and the broker retains whichever comes last.
            Slot* dirty = nullptr;
            for (Slot* slot : {&activity_, &problem_, &lastActivity_}) {
                if (slot->dirty) {
                    dirty = slot;
                    break;
                }
            }
            if (snapshotDirty_) {
                snapshotDirty_ = false;
                snapshot = true;
                snapshotPath = snapshotPath_;
            } else if (!events_.empty()) {
                message = std::move(events_.front());
                events_.pop_front();
                if (!message.retain) --queuedEvents_;
            } else if (dirty != nullptr) {
                dirty->dirty = false;
                message.topic = dirty == &activity_  ? topics_.activity
                                : dirty == &problem_ ? topics_.problem
                                                     : topics_.lastActivity;
                message.payload = dirty->payload;
                message.retain = true;
            } else {
                return;
            }
        }
        if (snapshot) {
            // Read here, off the detector's thread; kept for the reconnections to come.
            if (snapshotPath != snapshotSent_) {
                std::ifstream in(snapshotPath, std::ios::binary);
                std::string bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
                if (!in.good() && !in.eof()) bytes.clear();
                if (bytes.empty() || bytes.size() > kMostSnapshotBytes) continue;
                snapshotBytes_ = std::move(bytes);
                snapshotSent_ = snapshotPath;
            }
            message = {topics_.snapshot, snapshotBytes_, true};
        }
        if (!Publish(message.topic, message.payload, message.retain)) {
            // The connection has just gone (the loop finds out next): an event is lost and
            // counted, a state is sent again at the next connection.
            if (!message.retain) dropped_.fetch_add(1);
            return;
        }
    }
}

void MqttPublisher::Link::Run() {
    if (!Setup()) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return closing_; });
        dropped_.fetch_add(queuedEvents_);
        queuedEvents_ = 0;
        events_.clear();
        return;
    }
    int retryMs = config_.retryFirstMs;
    Clock::time_point nextTry = Clock::now();
    bool socket = false;
    Clock::time_point connectStarted;
    bool everTried = false;
    bool offlineSent = false;
    while (true) {
        bool closing = false;
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            closing = closing_;
            idle = events_.empty() && !snapshotDirty_ && !activity_.dirty && !problem_.dirty &&
                   !lastActivity_.dirty;
            if (closing && (!connected_ || Clock::now() >= closeBy_)) break;
        }
        if (closing && connected_ && idle && !offlineSent) {
            offlineSent = Publish(topics_.availability, "offline", true);
        }
        if (closing && offlineSent && inflight_.empty()) break;
        if (!socket) {
            {
                std::unique_lock lock(mutex_);
                if (wake_.wait_until(lock, nextTry, [this] { return closing_; })) continue;
            }
            lastLibraryError_.clear();
            const int rc = everTried ? mosquitto_reconnect_async(mosq_)
                                     : mosquitto_connect_async(mosq_, config_.host.c_str(),
                                                               config_.port, kKeepAliveSeconds);
            everTried = true;
            if (rc != MOSQ_ERR_SUCCESS) {
                Outage(Why(rc));
                nextTry = Clock::now() + std::chrono::milliseconds(retryMs);
                retryMs = std::min(retryMs * 2, config_.retryMostMs);
                continue;
            }
            socket = true;
            connectStarted = Clock::now();
        }
        const int rc = mosquitto_loop(mosq_, kLoopSliceMs, 1);
        if (rc == MOSQ_ERR_SUCCESS && !connected_ &&
            Clock::now() - connectStarted > kConnectAnswer) {
            // The next try (mosquitto_reconnect_async) closes this socket.
            socket = false;
            Outage("no answer within " + std::to_string(kConnectAnswer.count()) + " seconds");
            nextTry = Clock::now() + std::chrono::milliseconds(retryMs);
            retryMs = std::min(retryMs * 2, config_.retryMostMs);
            continue;
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            socket = false;
            Outage(Why(rc));
            connected_ = false;
            nextTry = Clock::now() + std::chrono::milliseconds(retryMs);
            retryMs = std::min(retryMs * 2, config_.retryMostMs);
            continue;
        }
        if (connected_) {
            retryMs = config_.retryFirstMs;
            if (!offlineSent) Pump();
        }
    }
    if (connected_ && offlineSent && inflight_.empty()) {
        mosquitto_disconnect(mosq_);
        mosquitto_loop(mosq_, kLoopSliceMs, 1);
    }
    // Otherwise the connection is dropped without a word, and the broker sends the last will:
    // "offline" all the same.
    connected_ = false;
    {
        std::lock_guard lock(mutex_);
        dropped_.fetch_add(queuedEvents_);
        queuedEvents_ = 0;
        events_.clear();
    }
    mosquitto_destroy(mosq_);
    mosq_ = nullptr;
}

}  // namespace tarnwick
