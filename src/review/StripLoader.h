// Frame strips for the journal's rows: four small frames per recording, found in the thumbnail
// cache or decoded with FFmpeg on worker threads (never on the UI thread) and delivered back
// through the event loop. The most recent request is served first: the rows just scrolled to.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <memory>
#include <set>

#include "review/ThumbnailCache.h"

namespace tarnwick::review {

struct Strip {
    std::array<QImage, 4> frames;
    QString error;  // why the recording cannot be read; empty when the frames are there
};

// Decodes (or finds in `cache`) the strip of the recording; `peak` as StripFrames takes it.
// Runs on the calling thread: the loader calls it on its workers, tests call it directly.
Strip LoadStrip(ThumbnailCache& cache, const CacheKey& key, std::int64_t peak = -1,
                int width = 128);

class StripLoader : public QObject {
    Q_OBJECT
public:
    explicit StripLoader(ThumbnailCache& cache, int threads = 2, QObject* parent = nullptr);
    // Waits for the strips being decoded (each gives up at its deadline).
    ~StripLoader() override;

    // Asks for the strip; stripReady follows (once per request not already pending).
    void Request(const CacheKey& key, std::int64_t peak = -1);
    // Whether nothing is pending (for tests and the benchmark).
    bool Idle() const { return pending_.empty(); }

signals:
    void stripReady(const QString& path, std::int64_t size, std::int64_t mtime,
                    const tarnwick::review::Strip& strip);

private:
    ThumbnailCache& cache_;
    QThreadPool pool_;
    std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
    std::set<std::tuple<QString, std::int64_t, std::int64_t>> pending_;
    int priority_ = 0;
};

}  // namespace tarnwick::review

Q_DECLARE_METATYPE(tarnwick::review::Strip)
