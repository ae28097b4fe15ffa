/*
 * Flags capture format changes so that the monitor loop skips frames until Follow rereads the
 * format. Start connects the capture window's formatChanged signal to the flag, and Stop and the
 * destructor disconnect it.
 */
#include "monitor/FormatFollower.h"

#include <QObject>

#include "monitor/mMonitor.h"

namespace tarnwick {

FormatFollower::FormatFollower(std::function<void(const BITMAPINFOHEADER&)> restart)
    : restart_(std::move(restart)) {}

FormatFollower::~FormatFollower() {
    QObject::disconnect(watch_);
}

void FormatFollower::Start(CapHwnd cap) {
    changed_ = false;
    QObject::disconnect(watch_);
    if (cap != nullptr) {
        watch_ = QObject::connect(cap, &CaptureWindow::formatChanged, [this] { changed_ = true; });
    }
}

void FormatFollower::Stop() {
    QObject::disconnect(watch_);
}

void FormatFollower::Follow(CapHwnd cap, BITMAPINFOHEADER& format) {
    if (!changed_) return;
    Get_VideoFormatFrameProperties(cap, format);
    if (restart_) restart_(format);
    // The flag is cleared only after the read and the restart, so a throw leaves the frames
    // skipped.
    changed_ = false;
}

}  // namespace tarnwick
