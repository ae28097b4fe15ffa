#include "tools/detect/StopSignal.h"

#include <csignal>

namespace tarnwick::detect {

namespace {

// The one piece of state a signal handler may touch; written only by the handler.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    g_stopSignal = signal;
}

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // a second Ctrl+C is not caught
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or ssh session: the same orderly end.
    sigaction(SIGHUP, &action, nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // A write past the file size limit (ulimit -f) fails with EFBIG like a full disk, so that
    // the CSV file and a recording are closed at their last whole row and frame.
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool StopRequested() {
    return g_stopSignal != 0;
}

int StopSignalNumber() {
    return g_stopSignal;
}

}  // namespace tarnwick::detect
