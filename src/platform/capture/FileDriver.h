// "Video file or stream": frames of a file or a network stream decoded with FFmpeg. The path or
// URL is chosen in the source dialog and remembered in the settings store (section
// "video file", key "source"). In real time a file plays at its own rate and loops at its end.
#pragma once

#include <QCoreApplication>
#include <functional>
#include <memory>

#include "platform/capture/DriverBase.h"
#include "platform/capture/FfmpegSupport.h"
#include "platform/capture/PipeInput.h"

namespace tarnwick {

class SettingsStore;

// A source opened and probed once: demuxer, decoder and the picture's size and rate. Its
// interrupt check cuts every blocking open and read (a stop, a deadline, a predicate).
struct MediaInput {
    // Opens and probes `source` (blocking: off the UI thread for streams). `prepare` may arm
    // the interrupt first (a Cancel button's stop, a predicate, a wait limit other than 15 s
    // for opening and for each later read).
    // Throws AppError naming the source and the reason ("... was cancelled" after a stop).
    static std::unique_ptr<MediaInput> open(const QString& source,
                                            std::function<void(FfmpegInterrupt&)> prepare = {});

    FfmpegInterrupt interrupt;        // first: it outlives the contexts that point at it
    std::unique_ptr<PipeInput> pipe;  // a pipe or FIFO's own I/O: outlives fmt, which reads it
    AvInputPtr fmt;
    AvCodecContextPtr dec;
    AvPacketPtr pkt;
    AvFramePtr frame;
    int stream = -1;
    FrameSize native;
    double fps = 25.0;
    AVRational timeBase{1, 1};
    std::int64_t startPts = AV_NOPTS_VALUE;

private:
    MediaInput() = default;
};

class FileDriver : public DriverBase {
public:
    // `settings` (may be null) remembers the source; the source starts as remembered there.
    // With `openWithoutSource` (the capture window's choice) open() succeeds even when no source
    // is set or it cannot be opened, so that the source dialog can be reached; nextFrame() then
    // fails with the reason naming the path. Otherwise open() throws that reason.
    explicit FileDriver(SettingsStore* settings, bool openWithoutSource = false);
    ~FileDriver() override;

    static QString driverName() {
        return QCoreApplication::translate("tarnwick::FileDriver", "Video file or stream");
    }
    static QString driverVersion() { return QStringLiteral("FFmpeg"); }

    QString source() const;
    // Sets the path or URL (remembered in the settings); an open driver reopens on it. Throws
    // AppError when the new source cannot be opened; the driver then goes on with the source
    // it had (reopened and restarted as it was), and nothing is remembered.
    void setSource(const QString& pathOrUrl);
    // The same with a source already opened (by the source dialog, off the UI thread).
    void setSource(const QString& pathOrUrl, std::unique_ptr<MediaInput> opened);
    // Arms the interrupt of every later opening of the source (see MediaInput::open): a wait
    // limit of its own for opening and each read, a reason to give up that also cuts reads.
    void setOpenInterrupt(std::function<void(FfmpegInterrupt&)> prepare);

    QString name() const override { return driverName(); }
    QString version() const override { return driverVersion(); }
    void open() override;
    void close() override;
    bool isOpen() const override;
    // The source's own size, then halves and doubles of it.
    std::vector<FrameSize> frameSizes() const override;
    bool setFormat(const DibFormat& format) override;
    double frameRate() const override;
    QString lastError() const override;
    bool needsSource() const override;
    bool hasSourceDialog() const override { return true; }
    bool sourceDialog(QWidget* parent) override;

protected:
    // A file's picture of any size, down to a single pixel.
    FrameSize smallestSize() const override { return {1, 1}; }
    QString startStream() override;
    Produced produce(std::uint8_t* dib, Produce& out) override;
    void interruptStream() override;
    QString sourceName() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tarnwick
