// Section "MQTT" of the settings, shared by the program and tarnwick-detect: which broker the
// activities go to, how to reach it safely, and the names under which this camera is published.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace tarnwick {

class SettingsStore;

inline const QString kMqttSection = QStringLiteral("MQTT");

// The number of the AppError raised for an unusable "MQTT" setting or password file.
inline constexpr std::int32_t kErrMqttSetting = 560;

inline constexpr int kMqttPort = 1883;
inline constexpr int kMqttTlsPort = 8883;
inline constexpr const char* kDefaultTopicPrefix = "tarnwick";

// The section as stored: texts, and 0 for a port that was left out.
struct MqttSettings {
    QString Host;  // empty: MQTT off
    int Port = 0;  // 0: 1883, or 8883 with TLS
    bool TLS = false;
    QString CAFile;  // empty with TLS: the system's certificate authorities
    QString Username;
    QString PasswordFile;
    QString TopicPrefix = QString::fromLatin1(kDefaultTopicPrefix);
    QString Camera;  // empty: from the host name and the source

    bool On() const { return !Host.isEmpty(); }
};

// Reads the section; a port that is not a whole number from 1 to 65535 throws AppError
// (kErrMqttSetting) naming the key and its text.
MqttSettings LoadMqttSettings(const SettingsStore& store);

// What the publisher is given: everything checked, the password read, the names made safe.
struct MqttConfig {
    std::string host;
    int port = kMqttPort;
    bool tls = false;
    std::string caFile;
    std::string username;
    std::string password;  // never printed
    std::string topicPrefix = kDefaultTopicPrefix;
    std::string camera;
    // The device Home Assistant shows: the program's name and version.
    std::string model = "Tarnwick";
    std::string version;
    // Events (start, end, camera state) held while the broker is slow or away; more are dropped
    // and counted. Retained states are never dropped: the last of each is sent.
    std::size_t queueEvents = 64;
    // The first wait before a connection is tried again, doubled up to the longest.
    int retryFirstMs = 1000;
    int retryMostMs = 30000;
};

// `text` as a camera id: ASCII letters in lower case, digits, "_" and "-"; every other
// character (a topic level "/", the wildcards "+" and "#", blanks, anything beyond ASCII)
// becomes "_", runs of "_" are one, and "_" or "-" at either end go. At most 64 characters;
// "camera" when nothing is left.
std::string CameraId(const std::string& text);

// The camera id made from the host name and the source: "HOST-SOURCE" with a device's "/dev/"
// and the user name and password of a URL left out (they must never reach a topic).
std::string DefaultCameraId(const std::string& hostName, const std::string& source);

// Whether `prefix` can start topics: not empty, no wildcard "+" or "#", no empty level, not
// beginning with "$" (the broker's own topics), no NUL, valid UTF-8. Empty when so, else why not.
std::string TopicPrefixProblem(const std::string& prefix);

// The password: the first line of `path`, which must be a regular file readable by its owner
// only (mode 0600 or 0400). Throws AppError (kErrMqttSetting) naming the file, never its text.
std::string ReadPasswordFile(const std::string& path);

// The settings checked and made into the publisher's configuration; `hostName` and `source`
// give the default camera id. Throws AppError (kErrMqttSetting) naming the key or file.
MqttConfig MakeMqttConfig(const MqttSettings& settings, const std::string& hostName,
                          const std::string& source);

// This machine's host name ("localhost" when it has none).
std::string LocalHostName();

}  // namespace tarnwick
