#include "monitor/mMonitor.h"

#include <QWidget>

#include "platform/SettingsStore.h"
#include "platform/capture/CaptureWindow.h"

namespace tarnwick {

int StatusProc(CaptureWindow* hwnd, int nID, const QString& text) {
    if (nID == 0 || hwnd == nullptr) return 1;
    // The capture window's top-level window is the main window.
    QWidget* main = hwnd->window();
    main->setWindowTitle(nID == IDS_CAP_END ? kAppTitle : text);
    return 1;
}

int ErrorProc(CaptureWindow* /*hwnd*/, int /*nID*/, const QString& /*text*/) {
    return 1;
}

}  // namespace tarnwick
