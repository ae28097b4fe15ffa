/*
 * Wraps the capture window's methods in a Win32-style capture API. Each function takes a CapHwnd
 * and returns false or 0 when it, or a pointer it needs, is null. Otherwise it forwards to
 * CaptureWindow. Reads of a struct copy the window's whole struct into a local, then at most size
 * bytes of it into the caller's buffer, so a smaller buffer gets only a prefix. Text reads go
 * through copyText. Setters of a struct require the full struct, except capCaptureSetSetup, which
 * lays a short buffer over the present setup.
 */
#include "capture/mVFW.h"

#include <algorithm>
#include <cstring>

namespace tarnwick {

namespace {

// Copies the UTF-8 text into the buffer, cut to fit with its closing NUL; a cut never
// splits a character.
void copyText(const QString& text, char* buf, int size) {
    // A null buffer or a size of 0 or less writes nothing; size 1 writes only the NUL.
    if (buf == nullptr || size <= 0) return;
    const QByteArray bytes = text.toUtf8();
    // At most size - 1 bytes, leaving room for the NUL.
    int n = std::min<int>(static_cast<int>(bytes.size()), size - 1);
    // Example: "añ" is 61 C3 B1. With size 3, n is 2. bytes[2] is B1, a continuation byte, so n
    // drops to 1 and the buffer gets "a" and its NUL.
    if (n < bytes.size()) {
        // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buf, bytes.constData(), static_cast<std::size_t>(n));
    buf[n] = '\0';
}

}  // namespace

CapHwnd capCreateCaptureWindowA(CaptureService& service, const char* windowName,
                                std::uint32_t style, int x, int y, int width, int height,
                                QWidget* parent, int id) {
    // Without a parent or WS_CHILD, no window is made and null is returned; every wrapper then
    // fails on it. The parent passed here becomes the new widget's Qt parent.
    if (parent == nullptr || !(style & WS_CHILD)) return nullptr;
    auto* w = new CaptureWindow(service, parent);
    // Example: id 0 names the widget "capture0".
    w->setObjectName(QStringLiteral("capture%1").arg(id));
    w->setWindowTitle(QString::fromUtf8(windowName != nullptr ? windowName : ""));
    w->setGeometry(x, y, width, height);
    if (style & WS_VISIBLE) w->show();
    return w;
}

void capDestroyCaptureWindow(CapHwnd hwnd) {
    if (hwnd != nullptr) hwnd->destroyWindow();
}

bool capGetDriverDescriptionA(const CaptureService& service, int index, char* name, int nameSize,
                              char* version, int versionSize) {
    const auto& list = service.drivers();
    // The index must be below both kMaxDrivers and the list's size. Any other index returns false,
    // which ListCaptureDrivers takes as no driver there and skips.
    if (index < 0 || index >= CaptureService::kMaxDrivers ||
        index >= static_cast<int>(list.size())) {
        return false;
    }
    copyText(list[static_cast<std::size_t>(index)].name, name, nameSize);
    copyText(list[static_cast<std::size_t>(index)].version, version, versionSize);
    return true;
}

bool capDriverConnect(CapHwnd hwnd, int index) {
    return hwnd && hwnd->driverConnect(index);
}

bool capDriverDisconnect(CapHwnd hwnd) {
    return hwnd && hwnd->driverDisconnect();
}

bool capDriverGetCaps(CapHwnd hwnd, CAPDRIVERCAPS* caps, int size) {
    if (hwnd == nullptr || caps == nullptr || size <= 0) return false;
    CAPDRIVERCAPS c;
    if (!hwnd->driverCaps(c)) return false;
    // The copy length is min(sizeof(CAPDRIVERCAPS), size), so a short buffer is never written past
    // its end.
    std::memcpy(caps, &c, std::min<std::size_t>(sizeof c, static_cast<std::size_t>(size)));
    return true;
}

bool capSetCallbackOnStatus(CapHwnd hwnd, CapStatusCallback callback) {
    if (hwnd == nullptr) return false;
    hwnd->setStatusCallback(std::move(callback));
    return true;
}

bool capSetCallbackOnError(CapHwnd hwnd, CapErrorCallback callback) {
    if (hwnd == nullptr) return false;
    hwnd->setErrorCallback(std::move(callback));
    return true;
}

bool capSetCallbackOnFrame(CapHwnd hwnd, CapVideoCallback callback) {
    if (hwnd == nullptr) return false;
    hwnd->setFrameCallback(std::move(callback));
    return true;
}

bool capSetCallbackOnVideoStream(CapHwnd hwnd, CapVideoCallback callback) {
    if (hwnd == nullptr) return false;
    hwnd->setVideoStreamCallback(std::move(callback));
    return true;
}

bool capPreview(CapHwnd hwnd, bool on) {
    return hwnd && hwnd->setPreview(on);
}

bool capOverlay(CapHwnd hwnd, bool on) {
    return hwnd && hwnd->setOverlay(on);
}

bool capPreviewRate(CapHwnd hwnd, int milliseconds) {
    return hwnd && hwnd->setPreviewRate(milliseconds);
}

bool capGetStatus(CapHwnd hwnd, CAPSTATUS* status, int size) {
    if (hwnd == nullptr || status == nullptr || size <= 0) return false;
    // The status is copied in full into a local, then cut to size as with the caps.
    const CAPSTATUS s = hwnd->status();
    std::memcpy(status, &s, std::min<std::size_t>(sizeof s, static_cast<std::size_t>(size)));
    return true;
}

int capGetVideoFormatSize(CapHwnd hwnd) {
    // 0 for a window without a connected driver; otherwise just the header's size.
    if (hwnd == nullptr || !hwnd->isConnected()) return 0;
    return static_cast<int>(sizeof(BITMAPINFOHEADER));
}

int capGetVideoFormat(CapHwnd hwnd, BITMAPINFOHEADER* format, int size) {
    // Returns the number of bytes copied, 0 when nothing was copied.
    if (hwnd == nullptr || format == nullptr || size <= 0 || !hwnd->isConnected()) return 0;
    const BITMAPINFOHEADER h = hwnd->videoFormat();
    const std::size_t n = std::min<std::size_t>(sizeof h, static_cast<std::size_t>(size));
    std::memcpy(format, &h, n);
    return static_cast<int>(n);
}

bool capSetVideoFormat(CapHwnd hwnd, const BITMAPINFOHEADER* format, int size) {
    // A buffer shorter than the header is rejected, unlike the reads, which accept a prefix.
    if (hwnd == nullptr || format == nullptr || size < static_cast<int>(sizeof(BITMAPINFOHEADER))) {
        return false;
    }
    return hwnd->setVideoFormat(*format);
}

bool capGrabFrameNoStop(CapHwnd hwnd) {
    return hwnd && hwnd->grabFrameNoStop();
}

bool capGrabFrame(CapHwnd hwnd) {
    return hwnd && hwnd->grabFrame();
}

bool capCaptureGetSetup(CapHwnd hwnd, CAPTUREPARMS* parms, int size) {
    if (hwnd == nullptr || parms == nullptr || size <= 0) return false;
    const CAPTUREPARMS p = hwnd->captureSetup();
    std::memcpy(parms, &p, std::min<std::size_t>(sizeof p, static_cast<std::size_t>(size)));
    return true;
}

bool capCaptureSetSetup(CapHwnd hwnd, const CAPTUREPARMS* parms, int size) {
    if (hwnd == nullptr || parms == nullptr || size <= 0) return false;
    // Starts from the present setup, so a short buffer changes only the leading fields it covers.
    CAPTUREPARMS p = hwnd->captureSetup();
    std::memcpy(&p, parms, std::min<std::size_t>(sizeof p, static_cast<std::size_t>(size)));
    return hwnd->setCaptureSetup(p);
}

bool capCaptureSequence(CapHwnd hwnd) {
    return hwnd && hwnd->captureSequence();
}

bool capCaptureStop(CapHwnd hwnd) {
    return hwnd && hwnd->captureStop();
}

bool capCaptureAbort(CapHwnd hwnd) {
    return hwnd && hwnd->captureAbort();
}

bool capFileSetCaptureFile(CapHwnd hwnd, const char* path) {
    if (hwnd == nullptr || path == nullptr) return false;
    // The whole path up to its NUL: a shortened name would be another file.
    return hwnd->setCaptureFile(std::string(path));
}

bool capFileGetCaptureFile(CapHwnd hwnd, char* path, int size) {
    if (hwnd == nullptr || path == nullptr || size <= 0) return false;
    // A long path is cut to fit by copyText, and true is still returned.
    copyText(QString::fromStdString(hwnd->captureFile()), path, size);
    return true;
}

bool capFileAlloc(CapHwnd hwnd, std::int64_t bytes) {
    return hwnd && hwnd->allocateCaptureFile(bytes);
}

bool capFileSaveAs(CapHwnd hwnd, const char* path) {
    // A null path returns false before the window is called.
    return hwnd && path && hwnd->saveCaptureFileAs(path);
}

bool capFileSaveDIB(CapHwnd hwnd, const char* path) {
    return hwnd && path && hwnd->saveFrameDib(path);
}

bool capCaptureSingleFrameOpen(CapHwnd hwnd) {
    return hwnd && hwnd->captureSingleFrameOpen();
}

bool capCaptureSingleFrame(CapHwnd hwnd) {
    return hwnd && hwnd->captureSingleFrame();
}

bool capCaptureSingleFrameClose(CapHwnd hwnd) {
    return hwnd && hwnd->captureSingleFrameClose();
}

bool capPaletteOpen(CapHwnd hwnd, const char* path) {
    return hwnd && path && hwnd->paletteOpen(path);
}

bool capPaletteSave(CapHwnd hwnd, const char* path) {
    return hwnd && path && hwnd->paletteSave(path);
}

bool capPaletteAuto(CapHwnd hwnd, int frames, int colours) {
    return hwnd && hwnd->paletteAuto(frames, colours);
}

bool capPaletteManual(CapHwnd hwnd, bool grab, int colours) {
    return hwnd && hwnd->paletteManual(grab, colours);
}

int capGetAudioFormatSize(CapHwnd hwnd) {
    if (hwnd == nullptr) return 0;
    // The reported size includes the cbSize extra bytes that follow the fixed struct.
    return static_cast<int>(sizeof(WAVEFORMATEX)) + hwnd->audioFormat().cbSize;
}

int capGetAudioFormat(CapHwnd hwnd, WAVEFORMATEX* format, int size) {
    if (hwnd == nullptr || format == nullptr || size <= 0) return 0;
    const WAVEFORMATEX f = hwnd->audioFormat();
    // Only the fixed struct is copied, at most size bytes; for example, a 10-byte buffer gets 10
    // bytes and 10 is returned.
    const std::size_t n = std::min<std::size_t>(sizeof f, static_cast<std::size_t>(size));
    std::memcpy(format, &f, n);
    return static_cast<int>(n);
}

bool capSetAudioFormat(CapHwnd hwnd, const WAVEFORMATEX* format, int size) {
    // A buffer shorter than WAVEFORMATEX is rejected before the window is asked.
    if (hwnd == nullptr || format == nullptr || size < static_cast<int>(sizeof(WAVEFORMATEX))) {
        return false;
    }
    return hwnd->setAudioFormat(*format);
}

// Each dialog and edit wrapper returns false for a null window. Otherwise it returns the window's
// own result.
bool capDlgVideoFormat(CapHwnd hwnd) {
    return hwnd && hwnd->dialogVideoFormat();
}

bool capDlgVideoSource(CapHwnd hwnd) {
    return hwnd && hwnd->dialogVideoSource();
}

bool capDlgVideoDisplay(CapHwnd hwnd) {
    return hwnd && hwnd->dialogVideoDisplay();
}

bool capDlgVideoCompression(CapHwnd hwnd) {
    return hwnd && hwnd->dialogVideoCompression();
}

bool capEditCopy(CapHwnd hwnd) {
    return hwnd && hwnd->editCopy();
}

}  // namespace tarnwick
