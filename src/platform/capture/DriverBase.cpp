#include "platform/capture/DriverBase.h"

#include <QCoreApplication>
#include <exception>
#include <system_error>

namespace tarnwick {

DriverBase::~DriverBase() {
    // Drivers stop in their own destructors, while their hooks still exist; this only makes
    // sure that no thread outlives the object.
    if (worker_.joinable()) {
        {
            std::lock_guard lock(stopMutex_);
            stopFlag_ = true;
        }
        stopCv_.notify_all();
        worker_.join();
    }
}

bool DriverBase::setFormat(const DibFormat& format) {
    const FrameSize least = smallestSize();
    const FrameSize most = largestSize();
    if (!DibFormat::validBitCount(format.bitCount) || format.width < least.width ||
        format.height < least.height || format.width > most.width || format.height > most.height ||
        !acceptsFormat(format)) {
        return false;
    }
    const bool wasStarted = started_;
    const DibFormat previous = format_;
    stop();
    format_ = format;
    if (!wasStarted) return true;
    start();
    if (state_ != DriverState::Failed) return true;
    // The stream would not start in the new format: back to the one that worked.
    const QString why = exchange_.error();
    stop();
    format_ = previous;
    start();
    lastError_ = why;
    return false;
}

void DriverBase::start() {
    if (started_) return;
    if (!isOpen()) open();
    lastError_.clear();
    state_ = DriverState::Starting;
    exchange_.reset(format_.imageBytes());
    exchange_.setNotifier(notify_);
    stopFlag_ = false;
    started_ = true;
    QString why;
    try {
        why = startStream();
    } catch (const std::exception& e) {
        why = QString::fromLocal8Bit(e.what());
    }
    if (why.isEmpty() && !pulled()) {
        try {
            worker_ = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            why = QString::fromLocal8Bit(e.what());
        }
    }
    if (!why.isEmpty()) {
        // Nothing is left running; readers get the reason.
        releaseStream();
        fail(why, true);
        return;
    }
    state_ = DriverState::Running;
}

void DriverBase::stop() {
    if (!started_) return;
    if (worker_.joinable()) {
        {
            std::lock_guard lock(stopMutex_);
            stopFlag_ = true;
        }
        stopCv_.notify_all();
        interruptStream();
        worker_.join();
        releaseStream();
    } else if (state_ != DriverState::Failed) {
        releaseStream();
    }
    stopFlag_ = false;
    started_ = false;
    state_ = DriverState::Stopped;
    exchange_.wake();
}

bool DriverBase::sleepUntil(std::chrono::steady_clock::time_point due) {
    std::unique_lock lock(stopMutex_);
    return !stopCv_.wait_until(lock, due, [this] { return stopFlag_.load(); });
}

void DriverBase::fail(const QString& why, bool failed) {
    if (failed) state_ = DriverState::Failed;
    exchange_.finish(failed, why);
}

void DriverBase::run() {
    try {
        for (;;) {
            Produce out;
            const Produced p = produce(exchange_.back(), out);
            if (p == Produced::Stopped || stopFlag_) return;
            switch (p) {
                case Produced::Frame:
                    exchange_.publish(out.number, out.ptsMicros);
                    break;
                case Produced::Skip:
                    break;
                case Produced::End:
                case Produced::Failed:
                    fail(out.error, p == Produced::Failed);
                    return;
                case Produced::Stopped:
                    return;
            }
        }
    } catch (const std::exception& e) {
        // Nothing may leave the thread: the reader gets the reason instead.
        fail(sourceName() + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()), true);
    }
}

FrameWait DriverBase::nextFrame(DriverFrame& out, std::chrono::milliseconds timeout) {
    if (!started_) {
        lastError_ = QCoreApplication::translate("tarnwick::DriverBase", "%1: источник не запущен")
                         .arg(sourceName());
        return FrameWait::Failed;
    }
    if (pulled() && state_ == DriverState::Running) {
        // Produced when asked into the reader's own buffer, which this call takes back (the
        // frame it held is no longer valid): one buffer stays in the caches for every frame,
        // and nothing passes the exchange.
        std::uint8_t* buffer = exchange_.front();
        Produce p;
        Produced r = Produced::Skip;
        try {
            while (r == Produced::Skip) r = produce(buffer, p);
        } catch (const std::exception& e) {
            p.error = sourceName() + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
            r = Produced::Failed;
        }
        if (r == Produced::Frame) {
            // Either the DIB in the buffer or the decoder's own rows.
            out.data = p.rows != nullptr ? p.rows : buffer;
            out.bytes =
                static_cast<std::uint32_t>(p.rows != nullptr ? p.rowBytes : exchange_.bytes());
            out.number = p.number;
            out.ptsMicros = p.ptsMicros;
            out.topDownStride = p.rows != nullptr ? p.rowStride : 0;
            return FrameWait::Frame;
        }
        if (r == Produced::End || r == Produced::Failed) fail(p.error, r == Produced::Failed);
        timeout = std::chrono::milliseconds(0);
    }
    out.topDownStride = 0;
    const FrameWait r = exchange_.take(out, timeout);
    if (r == FrameWait::Failed || r == FrameWait::EndOfStream) lastError_ = exchange_.error();
    return r;
}

void DriverBase::setFrameReadyNotifier(std::function<void()> notify) {
    notify_ = notify;
    exchange_.setNotifier(std::move(notify));
}

}  // namespace tarnwick
