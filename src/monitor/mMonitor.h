// The motion monitor's program-wide state, one object created by the program and handed to
// the main window and to the detector code. The capture window's status and error callbacks
// live here too.
#pragma once

#include <QString>
#include <cstdint>

namespace tarnwick {

class CaptureWindow;

struct MonitorModule {
    // 0 stopped, 1 watching, 2 recording activity.
    std::int32_t MonitorState = 0;
    // True while the frame callback runs; a close of the main window is put off meanwhile.
    bool FrameProcBusy = false;
    // A close of the main window was asked for while the frame callback ran and has been put
    // off; the monitor loop closes the window when it sees it.
    bool AppUnloadIsAsked = false;
};

// The capture window's status callback: the main window's caption shows the service's status
// texts and goes back to the application title at the end of a capture (number 301); number 0
// changes nothing. Returns 1.
int StatusProc(CaptureWindow* hwnd, int nID, const QString& text);
// The capture window's error callback: errors reported this way are not shown. Returns 1.
int ErrorProc(CaptureWindow* hwnd, int nID, const QString& text);

}  // namespace tarnwick
