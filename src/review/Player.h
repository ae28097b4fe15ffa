// Playback of one recording in the journal: the frames are decoded on a thread of the
// player's own and shown through the event loop; play, pause, a step either way and a jump to
// any frame. Only one frame is asked for at a time, so a slow file slows the playing down
// instead of piling up work.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <cstdint>

namespace tarnwick::review {

class VideoFile;

// Lives on the player's thread.
class PlayerWorker : public QObject {
    Q_OBJECT
public:
    PlayerWorker();
    ~PlayerWorker() override;

public slots:
    void Open(const QString& path, int generation);
    void Show(qint64 index, int generation);

signals:
    void opened(int generation, qint64 frames, double fps, const QString& error);
    void shown(int generation, qint64 index, const QImage& frame, const QString& error);

private:
    VideoFile* video_ = nullptr;
    int generation_ = -1;
};

class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr);
    ~Player() override;

    // Opens the recording (an empty path closes). opened() follows.
    void Open(const QString& path);
    void Close() { Open(QString()); }
    void Play();
    void Pause();
    bool Playing() const { return playing_; }
    void Step(int frames);
    void Seek(qint64 index);

    qint64 Frames() const { return frames_; }
    double Fps() const { return fps_; }
    qint64 Index() const { return index_; }
    const QImage& Frame() const { return frame_; }
    const QString& Path() const { return path_; }

signals:
    void opened(qint64 frames, double fps, const QString& error);
    void frameShown(qint64 index, const QImage& frame);
    void failed(const QString& error);
    void playingChanged(bool playing);

private:
    void Ask(qint64 index);
    void Tick();

    QThread thread_;
    PlayerWorker* worker_;
    QTimer timer_;
    QString path_;
    int generation_ = 0;
    qint64 frames_ = 0;
    double fps_ = 25;
    qint64 index_ = -1;
    qint64 asked_ = -1;   // the frame being decoded, -1 none
    qint64 wanted_ = -1;  // a frame asked for while another was being decoded
    bool playing_ = false;
    QImage frame_;
};

}  // namespace tarnwick::review
