/*
 * Turns the tarnwick-detect command line into DetectOptions, throwing UsageError with the
 * offending text quoted. ParseDetectOptions walks the arguments once: "-", words not starting with
 * '-' and every word after "--" form the single source, while options take their value either as
 * the next word or after '=' and go to small parsers that check format and range. The ranges of
 * the recording options come from RecordingKeys, so they match the "Recording" settings.
 * CheckWatchBox checks the box once the frame size is known, and DetectUsage holds the help text.
 */
#include "tools/detect/DetectOptions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "settings/RecordingSettings.h"

namespace tarnwick::detect {

namespace {

// A text from the command line as a message shows it: quoted, and cut when it is long.
std::string Quoted(std::string_view text) {
    // A 50-character text shows as its first 40 characters, then `..." (50 characters)`.
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, kShown)) + "...\" (" + std::to_string(text.size()) +
           " characters)";
}

// A decimal number, nothing before or after it (no blanks, no hexadecimal); `range` is set
// when it is a number whose value does not fit.
bool ParseDecimal(std::string_view text, double& value, bool& range) {
    // Cleared on each call, so the caller can tell an overflowing number from text that is no
    // number.
    range = false;
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars takes no leading blanks and no '+', and the general format accepts both fixed and
    // scientific forms such as "2.5" or "1e3".
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // Trailing text is refused, e.g. "2s" stops at 's'.
    if (ptr != end) return false;
    // A well-formed but overflowing number such as "1e400" only sets range.
    if (ec == std::errc::result_out_of_range) {
        range = true;
        return false;
    }
    // "inf" and "nan" parse, but isfinite refuses them.
    return ec == std::errc() && std::isfinite(value);
}

double ParseSeconds(const std::string& option, std::string_view text, double most) {
    double seconds = 0;
    bool range = false;
    // A text is reported as no number only when it was not an overflowing number; "1e400" gets the
    // range message instead.
    if (!ParseDecimal(text, seconds, range) && !range)
        throw UsageError(option + ": " + Quoted(text) + " is not a number");
    // !(seconds > 0) catches 0 and every negative, so "0" and "-1" both get the range message.
    if (range || !(seconds > 0) || seconds > most) {
        // most is shown as a whole number, e.g. 1e9 as "1000000000".
        throw UsageError(option + ": " + Quoted(text) + " is out of range (above 0, at most " +
                         std::to_string(static_cast<long long>(most)) + ")");
    }
    return seconds;
}

// A whole decimal number, nothing before or after it.
template <typename T>
bool ParseInteger(std::string_view text, T& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // Overflow gives result_out_of_range and fails; a leading '-' parses only for signed types.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Empty parts are kept: "1,,3" gives "1", "", "3", a trailing separator gives an empty last part,
// and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

// The sizes a camera may be asked for (the test camera and V4L2 devices); within them each
// offers sizes of its own, and the source says which when one is not offered.
constexpr int kLeastCameraSide = 16;
// Each side of --size must lie from 16 to 8192 pixels.
constexpr int kMostCameraSide = 8192;

SizeArg ParseSize(std::string_view text) {
    // The first 'x' or 'X' splits width from height: "640x480" gives 640 and 480, while
    // "640x480x2" fails because "480x2" is no whole number.
    std::size_t x = text.find_first_of("xX");
    SizeArg size;
    // Any failure, including a side such as 8 that is out of range, gets the same message with the
    // limits.
    if (x == std::string_view::npos || !ParseInteger(text.substr(0, x), size.width) ||
        !ParseInteger(text.substr(x + 1), size.height) || size.width < kLeastCameraSide ||
        size.height < kLeastCameraSide || size.width > kMostCameraSide ||
        size.height > kMostCameraSide) {
        throw UsageError("--size: " + Quoted(text) + " is not a frame size WxH (" +
                         std::to_string(kLeastCameraSide) + " to " +
                         std::to_string(kMostCameraSide) + " pixels each way)");
    }
    return size;
}

WatchBoxArg ParseBox(std::string_view text) {
    // Exactly four parts are needed, e.g. "10,20,320,240" gives left 10, top 20, width 320, height
    // 240.
    std::vector<std::string_view> parts = Split(text, ',');
    WatchBoxArg box;
    if (parts.size() != 4 || !ParseInteger(parts[0], box.left) ||
        !ParseInteger(parts[1], box.top) || !ParseInteger(parts[2], box.width) ||
        !ParseInteger(parts[3], box.height)) {
        throw UsageError("--box: " + Quoted(text) +
                         " is not four whole numbers LEFT,TOP,WIDTH,HEIGHT");
    }
    if (box.left < 0 || box.top < 0) {
        throw UsageError("--box: " + Quoted(text) + ": left and top must not be negative");
    }
    // Whether the box fits the frame is left to CheckWatchBox, since the frame size is unknown
    // here.
    if (box.width < 2 || box.height < 2) {
        throw UsageError("--box: " + Quoted(text) +
                         ": the box must be at least 2 pixels wide and 2 high");
    }
    return box;
}

// Listed views are only set to true, so repeated --views options add up and a repeated number does
// no harm; an empty list yields one empty part and is refused.
void ParseViews(std::string_view text, bool (&shown)[5]) {
    for (std::string_view part : Split(text, ',')) {
        int view = -1;
        if (!ParseInteger(part, view) || view < 0 || view > 4) {
            throw UsageError("--views: " + Quoted(text) +
                             " is not a list of view numbers 0 to 4, for example 1,3");
        }
        shown[view] = true;
    }
}

// A whole number for the "Recording" key `key`, within its range.
std::int32_t ParseRecordingValue(const std::string& option, std::string_view text,
                                 std::string_view key) {
    // The key is looked up by name in RecordingKeys and its least and most bound the value.
    for (const RecordingKey& k : RecordingKeys()) {
        if (k.key != key) continue;
        std::int32_t value = 0;
        if (!ParseInteger(text, value) || value < k.least || value > k.most) {
            throw UsageError(option + ": " + Quoted(text) + " is not a whole number from " +
                             std::to_string(k.least) + " to " + std::to_string(k.most));
        }
        return value;
    }
    // Reached only when RecordingKeys has no entry for `key`.
    throw UsageError(option + ": no such setting");
}

int ParsePort(const std::string& option, std::string_view text) {
    int port = 0;
    // Both the --mqtt form and --mqtt-port accept 1 to 65535.
    if (!ParseInteger(text, port) || port < 1 || port > 65535)
        throw UsageError(option + ": " + Quoted(text) + " is not a port number from 1 to 65535");
    return port;
}

// HOST, HOST:PORT, or [ADDRESS]:PORT for an IPv6 address (which, bare, has no port).
void ParseMqttBroker(std::string_view text, DetectOptions& options) {
    if (text.empty()) throw UsageError("--mqtt needs a host");
    std::string_view host = text;
    std::optional<std::string_view> port;
    // In the bracketed form, close == 1 refuses an empty "[]", and after ']' only the end or ':'
    // may follow.
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close == 1 ||
            (close + 1 < text.size() && text[close + 1] != ':'))
            throw UsageError("--mqtt: " + Quoted(text) +
                             " is not HOST, HOST:PORT or [ADDRESS]:PORT");
        host = text.substr(1, close - 1);
        // "[::1]:1884" gives host "::1" and port "1884"; "[::1]" gives no port; "[::1]:" gives an
        // empty port that ParsePort refuses.
        if (close + 1 < text.size()) port = text.substr(close + 2);
    } else if (std::size_t colon = text.find(':');
               colon != std::string_view::npos &&
               text.find(':', colon + 1) == std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.empty())
            throw UsageError("--mqtt: " + Quoted(text) +
                             " is not HOST, HOST:PORT or [ADDRESS]:PORT");
    }
    options.mqttHost = std::string(host);
    // Without a port an earlier --mqtt-port stands; otherwise the option given last wins.
    if (port) options.mqttPort = ParsePort("--mqtt", *port);
}

}  // namespace

DetectOptions ParseDetectOptions(const std::vector<std::string>& args) {
    DetectOptions options;
    bool haveSource = false;
    bool onlySources = false;  // after "--"
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // An empty argument also lands here so that it is refused as an empty source rather than
        // treated as an option.
        if (onlySources || arg == "-" || arg.empty() || arg[0] != '-') {
            if (arg.empty()) throw UsageError("the source is an empty text");
            // Only one source is allowed; the message quotes both.
            if (haveSource) {
                throw UsageError("more than one source given: " + Quoted(options.source) + " and " +
                                 Quoted(arg));
            }
            options.source = arg;
            haveSource = true;
            continue;
        }
        if (arg == "--") {
            onlySources = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        // --name=value is accepted as well as --name value.
        std::string value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split at the first '=': "--box=1,2,3,4" gives
        // "--box" and "1,2,3,4". "--help=1" is split too, and since "--help" is not among the
        // value options it is refused as unknown.
        if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        static const char* const kWithValue[] = {"--bits",
                                                 "--size",
                                                 "--box",
                                                 "--settings",
                                                 "--set",
                                                 "--views",
                                                 "--frames",
                                                 "--seconds",
                                                 "--csv",
                                                 "--record",
                                                 "--codec",
                                                 "--timeout",
                                                 "--pre-seconds",
                                                 "--activity-log",
                                                 "--keep-free",
                                                 "--on-activity",
                                                 "--camera-timeout",
                                                 "--notify",
                                                 "--mqtt",
                                                 "--mqtt-port",
                                                 "--mqtt-tls",
                                                 "--mqtt-ca",
                                                 "--mqtt-user",
                                                 "--mqtt-password-file",
                                                 "--mqtt-prefix",
                                                 "--mqtt-camera"};
        bool known = false;
        for (const char* name : kWithValue) known = known || arg == name;
        // The message quotes the argument as given, including any "=value".
        if (!known) throw UsageError("unknown option " + Quoted(args[i]));
        if (!inlineValue) {
            // The next word is taken as the value even when it begins with '-', so "--csv -"
            // writes to standard output.
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            value = args[++i];
        }

        if (arg == "--bits") {
            int bits = 0;
            // Only the four depths the help text names are accepted.
            if (!ParseInteger(value, bits) || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                throw UsageError("--bits: " + Quoted(value) + " is not 8, 16, 24 or 32");
            options.bits = bits;
        } else if (arg == "--size") {
            options.size = ParseSize(value);
        } else if (arg == "--box") {
            options.box = ParseBox(value);
        } else if (arg == "--settings") {
            if (value.empty()) throw UsageError("--settings needs a file name");
            options.settingsFile = value;
        } else if (arg == "--set") {
            std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError("--set: " + Quoted(value) + " is not KEY=VALUE");
            // The key ends at the first '=', so "A=b=c" gives key "A" and value "b=c"; the value
            // may be empty, and overrides are kept in the order given.
            options.overrides.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (arg == "--views") {
            ParseViews(value, options.viewShown);
        } else if (arg == "--frames") {
            std::int64_t frames = 0;
            if (!ParseInteger(value, frames) || frames < 1)
                throw UsageError("--frames: " + Quoted(value) + " is not a whole number above 0" +
                                 " (at most " + std::to_string(INT64_MAX) + ")");
            options.frames = frames;
        } else if (arg == "--seconds") {
            // Source time may run up to 1e9 seconds.
            options.seconds = ParseSeconds(arg, value, 1e9);
        } else if (arg == "--timeout") {
            options.timeout = ParseSeconds(arg, value, kMostTimeout);
        } else if (arg == "--pre-seconds") {
            // These recording options take the bounds of their "Recording" keys, e.g. PreSeconds 0
            // to 60 as the help text states.
            options.preSeconds = ParseRecordingValue(arg, value, "PreSeconds");
        } else if (arg == "--on-activity") {
            if (value.empty()) throw UsageError("--on-activity needs a program");
            options.onActivity = value;
        } else if (arg == "--camera-timeout") {
            options.cameraTimeoutSeconds = ParseRecordingValue(arg, value, "CameraTimeoutSeconds");
        } else if (arg == "--keep-free") {
            options.keepFreeMBytes = ParseRecordingValue(arg, value, "KeepFreeMBytes");
        } else if (arg == "--notify") {
            options.notify = ParseRecordingValue(arg, value, "Notify");
        } else if (arg == "--mqtt") {
            ParseMqttBroker(value, options);
        } else if (arg == "--mqtt-port") {
            options.mqttPort = ParsePort(arg, value);
        } else if (arg == "--mqtt-tls") {
            if (value != "0" && value != "1")
                throw UsageError("--mqtt-tls: " + Quoted(value) + " is not 0 or 1");
            // Only the exact texts "0" and "1" are taken.
            options.mqttTls = value == "1";
        } else if (arg == "--mqtt-ca" || arg == "--mqtt-password-file") {
            if (value.empty()) throw UsageError(arg + " needs a file name");
            (arg == "--mqtt-ca" ? options.mqttCaFile : options.mqttPasswordFile) = value;
        } else if (arg == "--mqtt-user") {
            if (value.empty()) throw UsageError("--mqtt-user needs a user name");
            options.mqttUsername = value;
        } else if (arg == "--mqtt-prefix") {
            // The prefix alone may be empty.
            options.mqttTopicPrefix = value;
        } else if (arg == "--mqtt-camera") {
            if (value.empty()) throw UsageError("--mqtt-camera needs a name");
            options.mqttCamera = value;
        } else if (arg == "--activity-log") {
            if (value.empty()) throw UsageError("--activity-log needs a file name");
            options.activityLog = value;
        } else if (arg == "--csv") {
            if (value.empty()) throw UsageError("--csv needs a file name or -");
            options.csv = value;
        } else if (arg == "--record") {
            if (value.empty()) throw UsageError("--record needs a folder");
            options.recordDir = value;
        } else if (arg == "--codec") {
            if (value == "mjpeg") {
                options.codec = RecordCodec::Mjpeg;
            } else if (value == "raw") {
                options.codec = RecordCodec::Raw;
            } else {
                throw UsageError("--codec: " + Quoted(value) + " is not mjpeg or raw");
            }
        }
    }
    // --help or --version alone needs no source.
    if (!haveSource && !options.help && !options.version) throw UsageError("no source given");
    return options;
}

void CheckWatchBox(const WatchBoxArg& box, int frameWidth, int frameHeight) {
    // The sums are taken in 64 bits so that a huge left or top plus the width cannot overflow int
    // and slip past the check.
    if (static_cast<std::int64_t>(box.left) + box.width > frameWidth ||
        static_cast<std::int64_t>(box.top) + box.height > frameHeight) {
        throw UsageError("--box: " + std::to_string(box.left) + "," + std::to_string(box.top) +
                         "," + std::to_string(box.width) + "," + std::to_string(box.height) +
                         " does not fit the frame of " + std::to_string(frameWidth) + "x" +
                         std::to_string(frameHeight) + " pixels");
    }
}

// The help text printed for -h and --help; its ranges and defaults are meant to match the checks
// above.
std::string DetectUsage() {
    return R"(Usage: tarnwick-detect [OPTIONS] SOURCE
Runs the motion detector over a video source without a window.

  SOURCE            a video file; a stream URL such as rtsp://host/path or udp://@:1234;
                    "-" for standard input; "test" for the built-in test camera;
                    a V4L2 device such as /dev/video0
  --bits N          bits per pixel of the frames given to the detector: 8, 16, 24 (default) or 32
  --size WxH        frame size for the test camera and V4L2 devices, one they offer between
                    16x16 and 8192x8192 (default: the source's own)
  --box L,T,W,H     watch box in frame pixels from the picture's top-left corner
                    (default: the whole frame)
  --settings FILE   read section "Motion Monitor" from this INI file
                    (default: the user's settings store)
  --set KEY=VALUE   override one "Motion Monitor" key with this stored text (repeatable)
  --views LIST      detector views 0-4 treated as shown, for example 1,3 (default: none)
  --frames N        stop after N frames
  --seconds S       stop after S seconds of source time
  --csv FILE        write one CSV row per frame; "-" for standard output
  --record DIR      record every activity into its own AVI file in DIR
  --codec NAME      codec of recordings: mjpeg (default) or raw
  --timeout S       give up on a source that opens no picture or sends no frame for S
                    seconds (default 10)
  --pre-seconds N   begin each recording with the frames of the N seconds before the
                    activity (0 to 60; default 2, or PreSeconds in section "Recording")
  --keep-free MB    keep MB megabytes free where the recordings go: the oldest recordings of
                    tarnwick-detect in DIR are deleted to make room, else the recording ends
                    (0 switches it off; default 500, or KeepFreeMBytes in section "Recording")
  --camera-timeout S
                    a camera (a V4L2 device or the test camera) that sends no new frame, or
                    the same picture to the bit, for S seconds is reported ("camera lost",
                    "camera frozen") and reconnected every 3 seconds until its frames come
                    back (0 switches it off; default 5, or CameraTimeoutSeconds in section
                    "Recording")
  --activity-log FILE
                    append one line per activity to FILE (default: ActivityLog in section
                    "Recording", else ~/.local/share/Tarnwick/activity.log)
  --notify N        1: show a desktop notice with the snapshot when an activity begins, where
                    the user's session bus has a notification service; 0: none (default 1,
                    or Notify in section "Recording")
  --on-activity PROGRAM
                    run PROGRAM (not through a shell) at the start and end of each activity
                    as "PROGRAM EVENT TIME FILE"; EVENT is start or end, FILE the recording;
                    also in TARNWICK_EVENT, TARNWICK_TIME, TARNWICK_FILE, TARNWICK_SNAPSHOT
  --mqtt HOST[:PORT]
                    publish every activity, its snapshot and the camera's state to the MQTT
                    broker at HOST (port 1883, or 8883 with TLS), with Home Assistant
                    discovery; an IPv6 address is written [ADDRESS]:PORT (default: Host and
                    Port in section "MQTT"; none there, no MQTT)
  --mqtt-port N     the broker's port (default: Port in section "MQTT")
  --mqtt-tls N      1: connect with TLS, the broker's certificate and name always checked;
                    0: plain (default: TLS in section "MQTT", else 0)
  --mqtt-ca FILE    the certificate authorities the broker's certificate is checked
                    against (default: CAFile in section "MQTT", else the system's)
  --mqtt-user NAME  the user name given to the broker (default: Username in section "MQTT")
  --mqtt-password-file FILE
                    the password, the first line of FILE, which only its owner may read
                    (mode 0600); a password is never taken on the command line (default:
                    PasswordFile in section "MQTT")
  --mqtt-prefix TEXT
                    the first topic levels (default: TopicPrefix in section "MQTT", else
                    tarnwick)
  --mqtt-camera NAME
                    the camera's id in topics, reduced to a-z, 0-9, "_" and "-" (default:
                    Camera in section "MQTT", else the host name and the source)
  --version         print the version and exit
  -h, --help        show this help

Exit status: 0 done; 1 the source could not be opened or read, a frame was shorter than its
format (skipped), or an output could not be written; 2 bad command line or settings.
)";
}

}  // namespace tarnwick::detect
