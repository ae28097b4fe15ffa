// tarnwick-detect's MQTT options: the broker as HOST, HOST:PORT or [ADDRESS]:PORT, and the
// values that cannot be used.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/detect/DetectOptions.h"

namespace tarnwick::detect {
namespace {

// One case of the --mqtt value. An empty `host` means the value must be refused with UsageError,
// in which case `port` is not checked.
struct BrokerCase {
    std::string given;
    std::optional<std::string> host;  // nothing: refused
    std::optional<int> port;
};

class MqttBrokerOption : public ::testing::TestWithParam<BrokerCase> {};

TEST_P(MqttBrokerOption, GivesHostAndPortOrIsRefused) {
    const BrokerCase& c = GetParam();
    if (!c.host) {
        // Refused values are given as a separate argument, and accepted ones below in the joined
        // "--mqtt=" form, so both spellings are exercised.
        EXPECT_THROW(ParseDetectOptions({"--mqtt", c.given, "test"}), UsageError) << c.given;
        return;
    }
    const DetectOptions options = ParseDetectOptions({"--mqtt=" + c.given, "test"});
    // No port is expected from a bare host; the field stays empty.
    EXPECT_EQ(options.mqttHost, c.host);
    EXPECT_EQ(options.mqttPort, c.port);
}

// An IPv6 address carries a port only inside brackets, and "fe80::1" without them is taken whole
// as a host. An empty value, an empty host, ports 0 and 65536, a port that is not a number, and
// text after the bracket are all refused.
INSTANTIATE_TEST_SUITE_P(Brokers, MqttBrokerOption,
                         ::testing::Values(BrokerCase{"broker.lan", "broker.lan", std::nullopt},
                                           BrokerCase{"broker.lan:1884", "broker.lan", 1884},
                                           BrokerCase{"[::1]:8883", "::1", 8883},
                                           BrokerCase{"[::1]", "::1", std::nullopt},
                                           BrokerCase{"fe80::1", "fe80::1", std::nullopt},
                                           BrokerCase{"", std::nullopt, std::nullopt},
                                           BrokerCase{":1883", std::nullopt, std::nullopt},
                                           BrokerCase{"broker:0", std::nullopt, std::nullopt},
                                           BrokerCase{"broker:65536", std::nullopt, std::nullopt},
                                           BrokerCase{"broker:x", std::nullopt, std::nullopt},
                                           BrokerCase{"[::1]x", std::nullopt, std::nullopt}));

// Each MQTT key has its own option. --mqtt-tls takes 1 but not "yes", an empty password file path
// is refused, and there is no option taking the password itself.
TEST(MqttOptions, EachKeyHasItsOption) {
    const DetectOptions o =
        ParseDetectOptions({"--mqtt-port", "1990", "--mqtt-tls", "1", "--mqtt-ca", "/ca.pem",
                            "--mqtt-user", "cam", "--mqtt-password-file", "/pw", "--mqtt-prefix",
                            "home/cams", "--mqtt-camera", "Porch", "test"});
    EXPECT_EQ(o.mqttPort, 1990);
    EXPECT_EQ(o.mqttTls, true);
    EXPECT_EQ(o.mqttCaFile, "/ca.pem");
    EXPECT_EQ(o.mqttUsername, "cam");
    EXPECT_EQ(o.mqttPasswordFile, "/pw");
    EXPECT_EQ(o.mqttTopicPrefix, "home/cams");
    EXPECT_EQ(o.mqttCamera, "Porch");
    EXPECT_THROW(ParseDetectOptions({"--mqtt-tls", "yes", "test"}), UsageError);
    EXPECT_THROW(ParseDetectOptions({"--mqtt-password-file", "", "test"}), UsageError);
    // No option takes the password itself.
    EXPECT_THROW(ParseDetectOptions({"--mqtt-password", "x", "test"}), UsageError);
}

}  // namespace
}  // namespace tarnwick::detect
