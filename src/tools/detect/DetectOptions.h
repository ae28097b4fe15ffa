// Command line of tarnwick-detect: what to watch, how to feed the detector and what to write.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::detect {

// A command line that cannot be used; the program prints the message and exits with 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct SizeArg {
    int width = 0;
    int height = 0;
};

struct WatchBoxArg {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class RecordCodec { Mjpeg, Raw };

// How long a source may take to open or to send its next frame, in seconds.
inline constexpr double kDefaultTimeout = 10;
inline constexpr double kMostTimeout = 86400;

struct DetectOptions {
    std::string source;
    int bits = 24;
    std::optional<SizeArg> size;
    std::optional<WatchBoxArg> box;
    std::optional<std::string> settingsFile;
    std::vector<std::pair<std::string, std::string>> overrides;  // key, stored text
    bool viewShown[5] = {false, false, false, false, false};
    std::optional<std::int64_t> frames;
    std::optional<double> seconds;
    std::optional<std::string> csv;  // "-" for standard output
    std::optional<std::string> recordDir;
    RecordCodec codec = RecordCodec::Mjpeg;
    double timeout = kDefaultTimeout;
    // Section "Recording" given on the command line (over the settings' own values).
    std::optional<std::int32_t> preSeconds;
    std::optional<std::int32_t> keepFreeMBytes;
    std::optional<std::int32_t> cameraTimeoutSeconds;
    std::optional<std::int32_t> notify;
    std::optional<std::string> activityLog;
    // A program run at the start and end of each activity.
    std::optional<std::string> onActivity;
    // Section "MQTT" given on the command line (over the settings' own values).
    std::optional<std::string> mqttHost;
    std::optional<int> mqttPort;
    std::optional<bool> mqttTls;
    std::optional<std::string> mqttCaFile;
    std::optional<std::string> mqttUsername;
    std::optional<std::string> mqttPasswordFile;
    std::optional<std::string> mqttTopicPrefix;
    std::optional<std::string> mqttCamera;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. Throws UsageError naming the option and text.
DetectOptions ParseDetectOptions(const std::vector<std::string>& args);

// Checks a watch box against the frame; throws UsageError when it does not fit.
void CheckWatchBox(const WatchBoxArg& box, int frameWidth, int frameHeight);

// The text printed by --help.
std::string DetectUsage();

}  // namespace tarnwick::detect
