// A recording opened with FFmpeg for its frames: how many there are, and any one of them as a
// picture. Used on worker threads only (the strips, the player): an open or a read of a damaged
// or stalled file gives up after a deadline instead of hanging.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

namespace tarnwick::review {

class VideoFile {
public:
    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // An error text (FFmpeg's reason) when the file cannot be read; empty when opened.
    QString Open(const QString& path);

    std::int64_t FrameCount() const;
    double FramesPerSecond() const;

    // Frame `index` (0-based) as an RGB picture no wider than `maxWidth` (0: full size); a null
    // image with Error() set when it cannot be decoded. The frame after the last one read is
    // decoded without seeking, so playing forward costs one decode per frame.
    QImage Frame(std::int64_t index, int maxWidth = 0);
    const QString& Error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The four frames of a strip for a recording of `frameCount` frames: the first, the frame of
// the largest change (`peak`, or the middle when it is not known, -1), one halfway from there
// to the end, and the last.
struct StripPositions {
    std::int64_t frames[4];
};
StripPositions StripFrames(std::int64_t frameCount, std::int64_t peak = -1);

}  // namespace tarnwick::review
