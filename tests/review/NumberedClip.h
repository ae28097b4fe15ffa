// A short clip whose frames carry their numbers in their brightness, for the strip and player
// tests.
#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "support/MediaTools.h"

namespace tarnwick::review::testing {

inline constexpr int kFrames = 40;
inline constexpr int kStep = 6;  // frame N is grey N * kStep

// 64 x 48, kFrames frames at 10 frames a second, uncompressed so that each frame's grey is
// exact; named as a recording of one activity. Empty when ffmpeg could not make it.
inline QString NumberedClip(const QTemporaryDir& dir,
                            const QString& name = QStringLiteral("MONITOR-20261215-010000.avi")) {
    const QString path = dir.filePath(name);
    const bool made = tarnwick::testing::ffmpeg(
        {"-f", "lavfi", "-i", "color=black:s=64x48:r=10:d=4", "-vf",
         QStringLiteral("format=rgb24,geq=r='N*%1':g='N*%1':b='N*%1'").arg(kStep), "-c:v",
         "rawvideo", "-pix_fmt", "bgr24", path});
    return made ? path : QString();
}

inline int NumberOf(const QImage& frame) {
    return (qGray(frame.pixel(frame.width() / 2, frame.height() / 2)) + kStep / 2) / kStep;
}

}  // namespace tarnwick::review::testing
