// tarnwick-detect speaks English on a Russian desktop too: the messages that come from the
// libraries it shares with the program (written in the program's language) reach its output
// in English.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "DetectTestSupport.h"
#include "tools/detect/DetectRun.h"

namespace tarnwick::detect::testing {
namespace {

bool HasCyrillic(const std::string& text) {
    // Cyrillic letters are U+0400..U+04FF: two UTF-8 bytes led by 0xD0..0xD3.
    for (unsigned char c : text)
        if (c >= 0xD0 && c <= 0xD3) return true;
    return false;
}

struct LanguageCase {
    const char* name;
    const char* settings;  // the settings file's text
    const char* english;   // what the error line says
};

TEST(DetectLanguage, SharedLibraryMessagesAreEnglishOnARussianDesktop) {
    const LanguageCase cases[] = {
        {"a bad port read from the settings", "[MQTT]\nHost=localhost\nPort=99999\n",
         "section \"MQTT\": Port=\"99999\" is not a port number from 1 to 65535"},
        {"a password file that cannot be read",
         "[MQTT]\nHost=localhost\nUsername=cam\nPasswordFile=/nonexistent/password\n",
         "cannot read the MQTT password file /nonexistent/password: "},
        {"a CA file without TLS", "[MQTT]\nHost=localhost\nCAFile=/ca.pem\n",
         "section \"MQTT\": CAFile is given but TLS is off (set TLS=1)"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string settings = dir / "settings.ini";
        std::ofstream(settings) << c.settings;
        const RunResult run = RunDetectProgram(
            dir, {"--settings", settings, "--frames", "1", "test"},
            {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "TARNWICK_LANGUAGE", "LANG=ru_RU.UTF-8"});
        EXPECT_EQ(run.status, kExitUsage) << run.err;
        EXPECT_NE(run.err.find(c.english), std::string::npos) << run.err;
        EXPECT_FALSE(HasCyrillic(run.err)) << run.err;
    }
}

}  // namespace
}  // namespace tarnwick::detect::testing
