// FFmpeg's own log routed into the program: lines of error level or worse (the ones a user can
// act on: a file that cannot be read, a refused connection, a broken stream) come out as the
// `message` signal on the UI thread; warnings and chatter are dropped; nothing reaches stderr.
// FFmpeg has one log for the whole process, so the latest route made is the one in force; the
// one before it is back when it goes.
#pragma once

#include <QObject>
#include <QString>
#include <mutex>
#include <string>

namespace tarnwick {

class FfmpegLogRoute : public QObject {
    Q_OBJECT
public:
    explicit FfmpegLogRoute(QObject* parent = nullptr);
    ~FfmpegLogRoute() override;

    // From the log callback, on any thread (never throws).
    void post(const QString& line) noexcept;

signals:
    void message(const QString& line);

private:
    void deliver(const QString& line);

    FfmpegLogRoute* previous_ = nullptr;
    QString last_;  // the same line again is not repeated
};

// While one lives, FFmpeg's error lines from its own thread are kept in it instead of going to
// the route in force: a step that fails can give FFmpeg's own words as its reason, told once.
class FfmpegLogCapture {
public:
    FfmpegLogCapture();
    ~FfmpegLogCapture();
    FfmpegLogCapture(const FfmpegLogCapture&) = delete;
    FfmpegLogCapture& operator=(const FfmpegLogCapture&) = delete;

    // The lines kept, without FFmpeg's "[codec @ 0x...]" prefixes, joined by "; ".
    const std::string& text() const { return text_; }
    void add(const std::string& line);

private:
    FfmpegLogCapture* outer_;
    std::string text_;
};

}  // namespace tarnwick
