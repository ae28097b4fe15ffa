#include "platform/capture/FfmpegLog.h"

#include <QMetaObject>
#include <cstdarg>
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

namespace tarnwick {

namespace {

// FFmpeg's log is one C callback for the process: the route in force has to be found from it.
std::mutex routeMutex;
FfmpegLogRoute* activeRoute = nullptr;
thread_local FfmpegLogCapture* threadCapture = nullptr;

void logCallback(void* avcl, int level, const char* fmt, va_list vl) {
    if (level > AV_LOG_ERROR) return;
    try {
        char line[1024];
        thread_local int printPrefix = 1;
        va_list copy;
        va_copy(copy, vl);
        av_log_format_line2(avcl, level, fmt, copy, line, sizeof line, &printPrefix);
        va_end(copy);
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty()) return;
        if (threadCapture != nullptr) {
            threadCapture->add(text.toStdString());
            return;
        }
        std::lock_guard lock(routeMutex);
        if (activeRoute != nullptr) activeRoute->post(text);
    } catch (...) {
        // Nothing may go back into FFmpeg's C code.
    }
}

// No route: FFmpeg stays quiet.
void silentCallback(void*, int, const char*, va_list) {}

}  // namespace

FfmpegLogRoute::FfmpegLogRoute(QObject* parent) : QObject(parent) {
    std::lock_guard lock(routeMutex);
    previous_ = activeRoute;
    activeRoute = this;
    av_log_set_callback(&logCallback);
}

FfmpegLogRoute::~FfmpegLogRoute() {
    std::lock_guard lock(routeMutex);
    if (activeRoute == this) activeRoute = previous_;
    if (activeRoute == nullptr) av_log_set_callback(&silentCallback);
}

void FfmpegLogRoute::post(const QString& line) noexcept {
    try {
        QMetaObject::invokeMethod(
            this, [this, line] { deliver(line); }, Qt::QueuedConnection);
    } catch (...) {
    }
}

// Lines reach it where a route is in force (the callback is the route's).
FfmpegLogCapture::FfmpegLogCapture() : outer_(threadCapture) {
    threadCapture = this;
}

FfmpegLogCapture::~FfmpegLogCapture() {
    threadCapture = outer_;
}

void FfmpegLogCapture::add(const std::string& line) {
    // One line of a message: FFmpeg's own line breaks and indents become single spaces.
    std::string text = QString::fromStdString(line).simplified().toStdString();
    if (!text.empty() && text.front() == '[') {
        const auto end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    if (text.empty()) return;
    if (!text_.empty()) text_ += "; ";
    text_ += text;
}

void FfmpegLogRoute::deliver(const QString& line) {
    if (line == last_) return;
    last_ = line;
    emit message(line);
}

}  // namespace tarnwick
