/*
 * Decodes a video on a worker thread and shows its frames one at a time. Player lives on the
 * caller's thread, while PlayerWorker owns the VideoFile, is moved to thread_, and gets Open and
 * Show as queued calls. Each Open raises the generation, and replies that carry an older one are
 * dropped, so frames from a previous file are never shown. At most one frame request is in flight
 * (asked_); a later request waits in wanted_, replacing any earlier one, and is sent when the
 * reply arrives. A timer tick moves on one frame only when nothing is pending.
 */
#include "review/Player.h"

#include <algorithm>

#include "review/VideoFile.h"

namespace tarnwick::review {

PlayerWorker::PlayerWorker() = default;

PlayerWorker::~PlayerWorker() {
    delete video_;
}

// An empty path only closes the current file. An open error is reported with zero frames.
void PlayerWorker::Open(const QString& path, int generation) {
    delete video_;
    video_ = nullptr;
    generation_ = generation;
    if (path.isEmpty()) return;
    auto* video = new VideoFile;
    const QString error = video->Open(path);
    if (!error.isEmpty()) {
        delete video;
        emit opened(generation, 0, 0, error);
        return;
    }
    video_ = video;
    emit opened(generation, video->FrameCount(), video->FramesPerSecond(), QString());
}

void PlayerWorker::Show(qint64 index, int generation) {
    // A stale generation or a closed file is ignored. A null frame carries the file's error.
    if (generation != generation_ || video_ == nullptr) return;
    const QImage frame = video_->Frame(index);
    emit shown(generation, index, frame, frame.isNull() ? video_->Error() : QString());
}

Player::Player(QObject* parent) : QObject(parent), worker_(new PlayerWorker) {
    worker_->moveToThread(&thread_);
    // The worker is deleted on its own thread once the thread has finished.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &PlayerWorker::opened, this,
            [this](int generation, qint64 frames, double fps, const QString& error) {
                if (generation != generation_) return;
                frames_ = frames;
                // An unknown frame rate counts as 25 fps.
                fps_ = fps > 0 ? fps : 25;
                emit opened(frames, fps_, error);
                if (error.isEmpty()) Seek(0);
            });
    connect(worker_, &PlayerWorker::shown, this,
            [this](int generation, qint64 index, const QImage& frame, const QString& error) {
                if (generation != generation_) return;
                asked_ = -1;
                if (!error.isEmpty()) {
                    Pause();
                    emit failed(error);
                    return;
                }
                index_ = index;
                frame_ = frame;
                emit frameShown(index, frame);
                if (wanted_ >= 0) {
                    const qint64 next = wanted_;
                    wanted_ = -1;
                    Ask(next);
                }
            });
    connect(&timer_, &QTimer::timeout, this, &Player::Tick);
    thread_.start();
}

// Raising the generation makes any replies still queued stale before the thread is stopped and
// waited for.
Player::~Player() {
    ++generation_;
    thread_.quit();
    thread_.wait();
}

void Player::Open(const QString& path) {
    Pause();
    path_ = path;
    frames_ = 0;
    index_ = -1;
    asked_ = -1;
    wanted_ = -1;
    frame_ = QImage();
    const int generation = ++generation_;
    QMetaObject::invokeMethod(
        worker_, [w = worker_, path, generation] { w->Open(path, generation); },
        Qt::QueuedConnection);
}

void Player::Ask(qint64 index) {
    if (frames_ <= 0) return;
    // The index is kept within the file. For example, with 300 frames, Step(1) from 299 asks for
    // 299 again.
    index = std::clamp<qint64>(index, 0, frames_ - 1);
    if (asked_ >= 0) {
        wanted_ = index;
        return;
    }
    asked_ = index;
    const int generation = generation_;
    QMetaObject::invokeMethod(
        worker_, [w = worker_, index, generation] { w->Show(index, generation); },
        Qt::QueuedConnection);
}

void Player::Seek(qint64 index) {
    Ask(index);
}

void Player::Step(int frames) {
    Pause();
    // Before the first frame arrives, index_ is -1 and counts as 0.
    Ask(std::max<qint64>(index_, 0) + frames);
}

void Player::Play() {
    if (frames_ <= 0 || playing_) return;
    // Playing from the last frame starts again at the first.
    if (index_ >= frames_ - 1) Seek(0);
    playing_ = true;
    // The tick interval is 1000/fps milliseconds, at least 1; 25 fps gives 40 ms.
    timer_.start(static_cast<int>(std::max(1.0, 1000.0 / fps_)));
    emit playingChanged(true);
}

void Player::Pause() {
    if (!playing_) return;
    playing_ = false;
    timer_.stop();
    emit playingChanged(false);
}

void Player::Tick() {
    if (asked_ >= 0) return;  // the last frame is not there yet: this tick is skipped
    // Reaching the last frame stops playback.
    if (index_ >= frames_ - 1) {
        Pause();
        return;
    }
    Ask(index_ + 1);
}

}  // namespace tarnwick::review
