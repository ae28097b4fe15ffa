// Format following while the detector runs: the capture's frame format may change under it (a
// new source of another size). Frames are not looked at from the change until the monitor loop
// has read and checked the new format as a start does and set the detector up afresh on it.
#pragma once

#include <QMetaObject>
#include <functional>

#include "capture/mVFW.h"

namespace tarnwick {

class FormatFollower {
public:
    // `restart`: sets the detector up afresh on the format just read (the watch area on the
    // box as the main window has fitted it, activity and alarm cleared, the views resized).
    explicit FormatFollower(std::function<void(const BITMAPINFOHEADER&)> restart);
    ~FormatFollower();
    FormatFollower(const FormatFollower&) = delete;
    FormatFollower& operator=(const FormatFollower&) = delete;

    // The detector starts on `cap` (may be null): changes are watched from now on.
    void Start(CapHwnd cap);
    // The detector stops: changes are no longer watched.
    void Stop();

    // The format changed since it was last read: frames are to be skipped.
    bool Changed() const { return changed_; }

    // The monitor loop's pass: reads and checks the changed format into `format` and restarts
    // the detector on it. Throws AppError 520, 521 or 522 (frames stay skipped); the caller
    // stops the detector and says why.
    void Follow(CapHwnd cap, BITMAPINFOHEADER& format);

private:
    std::function<void(const BITMAPINFOHEADER&)> restart_;
    bool changed_ = false;
    QMetaObject::Connection watch_;
};

}  // namespace tarnwick
