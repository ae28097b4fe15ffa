// The motion monitor's program-wide state, one object created by the program and handed to
// the main window and to the detector code. The capture window's status and error callbacks
// live here too.
#pragma once

#include <cstdint>

namespace tarnwick {

struct MonitorModule {
    // 0 stopped, 1 watching, 2 recording activity.
    std::int32_t MonitorState = 0;
    // True while the frame callback runs; a close of the main window is put off meanwhile.
    bool FrameProcBusy = false;
    // A close of the main window was asked for while the frame callback ran and has been put
    // off; the monitor loop closes the window when it sees it.
    bool AppUnloadIsAsked = false;
};

}  // namespace tarnwick
