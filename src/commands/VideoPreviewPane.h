// The preview pane of the video file dialogs: the first frame and the length of the selected
// video. The file is probed on a worker thread; a result that arrives after another file was
// selected, or after the pane is gone, is dropped.
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace tarnwick {

struct VideoPreview {
    QImage firstFrame;    // null when no frame could be decoded
    double seconds = -1;  // the length; below 0 when unknown
};

// Opens `path` with the FFmpeg layer: the first frame and the length. Blocking.
VideoPreview ProbeVideo(const QString& path);

class VideoPreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit VideoPreviewPane(QWidget* parent = nullptr);
    ~VideoPreviewPane() override;

    // Shows the preview of `path` once it is probed (nothing for a folder or no file).
    void showFile(const QString& path);

    QLabel* picture() const { return picture_; }
    QLabel* length() const { return length_; }
    // Number of probes whose result has been shown.
    int shownProbes() const { return shown_; }

signals:
    void previewShown();

private:
    void show(std::uint64_t generation, const VideoPreview& preview);

    QLabel* picture_ = nullptr;
    QLabel* length_ = nullptr;
    std::uint64_t generation_ = 0;
    int shown_ = 0;
};

}  // namespace tarnwick
