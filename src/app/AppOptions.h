// Command line of the tarnwick program. Qt's own options (-platform, -style, ...) are taken out
// by QApplication; the program's own are these few.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::app {

struct AppOptions {
    bool help = false;
    bool version = false;
    bool quitAfterStart = false;
    // --review [LOG]: only the activity journal, on LOG or on the program's own log.
    bool review = false;
    std::string reviewLog;
    std::vector<std::string> unknown;  // arguments that are none of the program's own
};

AppOptions ParseAppOptions(int argc, const char* const* argv);

// The text printed by --help.
std::string AppUsage();

}  // namespace tarnwick::app
