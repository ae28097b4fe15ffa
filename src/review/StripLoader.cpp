/*
 * LoadStrip returns a recording's four strip frames, read from the cache when all four slots load,
 * otherwise decoded with VideoFile at the positions StripFrames picks and then stored back as
 * JPEG. StripLoader runs LoadStrip on its own pool, skips a request whose path, size and time are
 * already pending, and sends each result back through a queued call that clears the pending entry
 * and emits stripReady on the loader's thread.
 */
#include "review/StripLoader.h"

#include <QBuffer>
#include <QCoreApplication>

#include "review/VideoFile.h"

namespace tarnwick::review {

Strip LoadStrip(ThumbnailCache& cache, const CacheKey& key, std::int64_t peak, int width) {
    Strip strip;
    bool cached = true;
    // Stops at the first slot that is missing or fails to load; one such slot makes all four be
    // decoded again.
    for (int slot = 0; slot < 4 && cached; ++slot) {
        const QByteArray jpeg = cache.Find(key, slot);
        cached = !jpeg.isEmpty() && strip.frames[slot].loadFromData(jpeg, "JPEG");
    }
    if (cached) return strip;
    VideoFile video;
    strip.error = video.Open(key.path);
    if (!strip.error.isEmpty()) return strip;
    const StripPositions at = StripFrames(video.FrameCount(), peak);
    for (int slot = 0; slot < 4; ++slot) {
        strip.frames[slot] = video.Frame(at.frames[slot], width);
        if (strip.frames[slot].isNull()) {
            strip.error = video.Error();
            // One frame that fails drops the others, so a strip holds all four frames, or none and
            // an error.
            strip.frames = {};
            return strip;
        }
    }
    for (int slot = 0; slot < 4; ++slot) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // A frame that cannot be encoded or stored is only left uncached; the strip is returned
        // all the same.
        if (strip.frames[slot].save(&buffer, "JPEG", 80)) cache.Store(key, slot, jpeg);
    }
    return strip;
}

StripLoader::StripLoader(ThumbnailCache& cache, int threads, QObject* parent)
    : QObject(parent), cache_(cache) {
    // Registered so a Strip can travel in stripReady across threads.
    qRegisterMetaType<Strip>();
    pool_.setMaxThreadCount(threads);
}

StripLoader::~StripLoader() {
    *closing_ = true;
    pool_.clear();
    pool_.waitForDone();
}

void StripLoader::Request(const CacheKey& key, std::int64_t peak) {
    // A request already pending returns with no new task and no second stripReady.
    if (!pending_.emplace(key.path, key.size, key.mtime).second) return;
    StripLoader* self = this;
    // The flag lives in a shared pointer, so each task keeps its own reference to it.
    auto closing = closing_;
    ThumbnailCache* cache = &cache_;
    // Newest first: a higher priority runs earlier.
    pool_.start(
        [self, closing, cache, key, peak] {
            if (*closing) return;
            Strip strip = LoadStrip(*cache, key, peak);
            // Checked again after the decode, which may run until the file's deadline, so nothing
            // is sent once the loader is closing.
            if (*closing) return;
            // The loader waits for this task in its destructor, so it is alive here; a call
            // queued for a loader deleted meanwhile is dropped with it.
            QMetaObject::invokeMethod(
                self,
                [self, key, strip = std::move(strip)] {
                    self->pending_.erase({key.path, key.size, key.mtime});
                    emit self->stripReady(key.path, key.size, key.mtime, strip);
                },
                Qt::QueuedConnection);
        },
        ++priority_);
}

}  // namespace tarnwick::review
