// Hands frames from a driver's worker thread to the reader without copying: three buffers
// (the producer's, the newest ready one, the reader's) whose roles are swapped under a lock.
// A ready frame that is not taken before the next one is published is replaced.
#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/capture/CaptureDriver.h"

namespace tarnwick {

class FrameExchange {
public:
    // Sizes the three buffers and forgets any ready frame and end state. Not while producing.
    void reset(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        for (auto& b : buffers_) b.assign(bytes, 0);
        fresh_ = false;
        ended_ = false;
        failed_ = false;
        error_.clear();
        number_ = 0;
    }
    void setNotifier(std::function<void()> notify) {
        std::lock_guard lock(mutex_);
        notify_ = std::move(notify);
    }

    // Producer side.
    std::uint8_t* back() { return buffers_[back_].data(); }
    std::size_t bytes() const { return buffers_[back_].size(); }
    void publish(std::uint64_t number, std::int64_t ptsMicros) {
        std::function<void()> notify;
        {
            std::lock_guard lock(mutex_);
            std::swap(back_, ready_);
            fresh_ = true;
            number_ = number;
            pts_ = ptsMicros;
            notify = notify_;
        }
        cv_.notify_all();
        if (notify) notify();
    }
    // The source has failed (or ended): readers get Failed (EndOfStream) once no frame is left.
    void finish(bool failed, const QString& why) {
        std::function<void()> notify;
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
            failed_ = failed;
            error_ = why;
            notify = notify_;
        }
        cv_.notify_all();
        if (notify) notify();
    }

    // Reader side. The buffer of the frame taken last: a reader that produces its own frames
    // (no producer thread) writes the next one there.
    std::uint8_t* front() { return buffers_[front_].data(); }
    // The newest frame not yet taken.
    FrameWait take(DriverFrame& out, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!fresh_ && !ended_ && timeout.count() > 0) {
            const std::uint64_t woken = wakes_;
            cv_.wait_for(lock, timeout, [&] { return fresh_ || ended_ || wakes_ != woken; });
        }
        if (fresh_) {
            std::swap(ready_, front_);
            fresh_ = false;
            out.data = buffers_[front_].data();
            out.bytes = static_cast<std::uint32_t>(buffers_[front_].size());
            out.number = number_;
            out.ptsMicros = pts_;
            return FrameWait::Frame;
        }
        if (ended_) return failed_ ? FrameWait::Failed : FrameWait::EndOfStream;
        return FrameWait::Timeout;
    }
    QString error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }
    // Wakes a waiting reader (used when the producer is stopped): its take() returns at once,
    // with Timeout when there is still no frame.
    void wake() {
        {
            std::lock_guard lock(mutex_);
            ++wakes_;
        }
        cv_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::uint8_t> buffers_[3];
    int back_ = 0, ready_ = 1, front_ = 2;
    bool fresh_ = false;
    bool ended_ = false;
    bool failed_ = false;
    QString error_;
    std::uint64_t number_ = 0;
    std::int64_t pts_ = 0;
    std::uint64_t wakes_ = 0;
    std::function<void()> notify_;
};

}  // namespace tarnwick
