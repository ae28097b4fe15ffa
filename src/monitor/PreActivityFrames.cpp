#include "monitor/PreActivityFrames.h"

#include <QCoreApplication>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace tarnwick {

std::size_t PreActivityFrames::CapacityFor(int seconds, double framesPerSecond) {
    if (seconds <= 0 || !(framesPerSecond > 0)) return 0;
    return static_cast<std::size_t>(std::llround(seconds * framesPerSecond));
}

void PreActivityFrames::Reset(std::size_t capacity, const DibFormat& format,
                              std::int64_t periodUs) {
    format_ = format;
    frameBytes_ = format.width > 0 && format.height > 0 ? format.imageBytes() : 0;
    capacity_ = frameBytes_ > 0 ? capacity : 0;
    periodUs_ = periodUs > 0 ? periodUs : 0;
    // Too many frames for this machine's memory is the user's setting, and says so (not a bare
    // std::bad_alloc); the ring is left empty.
    const auto tooMuch = [&] {
        const double megabytes = static_cast<double>(capacity_) * frameBytes_ / (1024.0 * 1024.0);
        const std::size_t frames = capacity_;
        capacity_ = 0;
        storage_.clear();
        storage_.shrink_to_fit();
        times_.clear();
        size_ = 0;
        throw std::runtime_error(
            QCoreApplication::translate(
                "tarnwick::PreActivityFrames",
                "не хватает памяти, чтобы хранить кадры до активности (%1 шт. по %2x%3, %4 бит, "
                "всего %5 МБ): уменьшите PreSeconds в разделе \"Recording\"")
                .arg(static_cast<qulonglong>(frames))
                .arg(format.width)
                .arg(format.height)
                .arg(format.bitCount)
                .arg(megabytes, 0, 'f', 0)
                .toStdString());
    };
    if (frameBytes_ > 0 && capacity_ > std::numeric_limits<std::size_t>::max() / frameBytes_)
        tooMuch();
    try {
        storage_.assign(capacity_ * frameBytes_, 0);
        times_.assign(capacity_, 0);
    } catch (const std::bad_alloc&) {
        tooMuch();
    } catch (const std::length_error&) {
        tooMuch();
    }
    first_ = 0;
    size_ = 0;
    nextDueUs_ = 0;
}

void PreActivityFrames::Offer(const std::uint8_t* frame, std::int64_t timeUs,
                              std::ptrdiff_t topDownStride) {
    if (capacity_ == 0 || frame == nullptr) return;
    if (periodUs_ > 0 && size_ > 0 && timeUs < times_[Slot(size_ - 1)]) {
        // The source's clock started again (its driver was connected afresh): the frames kept
        // are of before, however long ago, and the ticks on the old clock would refuse every
        // new frame until it caught up. The ring starts again from this frame.
        Clear();
    }
    if (periodUs_ > 0 && size_ > 0) {
        // A frame a little early still counts for its tick (sources jitter); one far late
        // starts the ticks again from itself.
        if (timeUs + periodUs_ / 8 < nextDueUs_) return;
        nextDueUs_ = timeUs - nextDueUs_ > periodUs_ ? timeUs + periodUs_ : nextDueUs_ + periodUs_;
    } else {
        nextDueUs_ = timeUs + periodUs_;
    }
    std::size_t slot;
    if (size_ < capacity_) {
        slot = Slot(size_);
        ++size_;
    } else {
        slot = first_;
        first_ = (first_ + 1) % capacity_;
    }
    std::uint8_t* kept = storage_.data() + slot * frameBytes_;
    if (topDownStride > 0) {
        format_.copyTopDownRows(frame, topDownStride, kept);
    } else {
        std::memcpy(kept, frame, frameBytes_);
    }
    times_[slot] = timeUs;
}

const std::uint8_t* PreActivityFrames::Frame(std::size_t i) const {
    return storage_.data() + Slot(i) * frameBytes_;
}

std::int64_t PreActivityFrames::TimeUs(std::size_t i) const {
    return times_[Slot(i)];
}

}  // namespace tarnwick
