/*
 * Turns the program's arguments into an AppOptions and builds the --help text. ParseAppOptions
 * walks argv from index 1 in order, setting a flag for each option it knows and keeping every
 * other argument in unknown. main calls it twice: once before QApplication exists, reading only
 * help and version, and again after Qt has taken its own options out of argv. AppUsage returns
 * fixed text: raw string pieces joined with an ordinary literal that holds the journal's Russian
 * name.
 */
#include "app/AppOptions.h"

#include <string_view>

namespace tarnwick::app {

AppOptions ParseAppOptions(int argc, const char* const* argv) {
    AppOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--quit-after-start") {
            options.quitAfterStart = true;
        } else if (arg == "--review") {
            // A log whose name starts with '-' is not taken after a space; it can only be given as
            // --review=LOG.
            options.review = true;
            // The log is optional: the next argument is it unless it is an option.
            if (i + 1 < argc && argv[i + 1][0] != '-') options.reviewLog = argv[++i];
        } else if (arg.starts_with("--review=")) {
            options.review = true;
            // The prefix is 9 characters, so "--review=a.log" gives "a.log", and "--review="
            // leaves reviewLog empty, as a bare --review does.
            options.reviewLog = arg.substr(std::string_view("--review=").size());
        } else {
            // On the first parse this also holds Qt's options, such as -platform; that parse reads
            // only help and version, so they are ignored there.
            options.unknown.emplace_back(arg);
        }
    }
    return options;
}

std::string AppUsage() {
    return R"(Usage: tarnwick [OPTIONS]
Watches a camera for motion in a box drawn over its picture; sounds an alarm and records
what happens.

  --review [LOG]      open only the activity journal (")"
           "Журнал активности"  // untranslated: English help; the name a Russian desktop shows
           R"(") on the
                      activity log LOG (default: ActivityLog in section "Recording")
  --quit-after-start  start as usual, show the main window, then close it at once
                      (checks that the program can start on this display)
  --version           print the version and exit
  -h, --help          show this help

Qt's own options, such as -platform NAME or -style NAME, are accepted as well.
Exit status: 0 closed normally; 2 bad command line or no display.
)";
}

}  // namespace tarnwick::app
