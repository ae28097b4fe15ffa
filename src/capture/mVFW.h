// The capture-window operations the program calls, one per capture message, each on the
// capture window handle `CapHwnd` (null: no window, every operation then fails). Each returns
// true when the capture service accepted the request; size queries return the size.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/capture/CaptureRecords.h"
#include "platform/capture/CaptureWindow.h"

class QWidget;

namespace tarnwick {

using CapHwnd = CaptureWindow*;

// Window styles understood by capCreateCaptureWindowA.
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;

// Creates a capture window, a child of `parent`, at x, y with the given size; shown when the
// style has WS_VISIBLE. The title is kept but not displayed. Null on failure (no parent, or a
// style without WS_CHILD).
CapHwnd capCreateCaptureWindowA(CaptureService& service, const char* windowName,
                                std::uint32_t style, int x, int y, int width, int height,
                                QWidget* parent, int id);
// Destroys a window made by capCreateCaptureWindowA: a running sequence is stopped and the
// driver disconnected. From inside a callback, a grab or a sequence the window is hidden and
// detached at once and deleted when that work has returned (CaptureWindow::destroyWindow).
void capDestroyCaptureWindow(CapHwnd hwnd);

// Name and version of driver `index` (0..8) into the buffers, cut to their sizes and ended with
// NUL; false when there is no driver with that index.
bool capGetDriverDescriptionA(const CaptureService& service, int index, char* name, int nameSize,
                              char* version, int versionSize);

bool capDriverConnect(CapHwnd hwnd, int index);
bool capDriverDisconnect(CapHwnd hwnd);
bool capDriverGetCaps(CapHwnd hwnd, CAPDRIVERCAPS* caps, int size);

// An empty function removes the callback.
bool capSetCallbackOnStatus(CapHwnd hwnd, CapStatusCallback callback);
bool capSetCallbackOnError(CapHwnd hwnd, CapErrorCallback callback);
bool capSetCallbackOnFrame(CapHwnd hwnd, CapVideoCallback callback);
bool capSetCallbackOnVideoStream(CapHwnd hwnd, CapVideoCallback callback);

bool capPreview(CapHwnd hwnd, bool on);
bool capOverlay(CapHwnd hwnd, bool on);
bool capPreviewRate(CapHwnd hwnd, int milliseconds);
bool capGetStatus(CapHwnd hwnd, CAPSTATUS* status, int size);

// Size of the video format record (40), 0 when no driver is connected.
int capGetVideoFormatSize(CapHwnd hwnd);
// Copies the format into `format` (at most `size` bytes); returns the bytes copied, 0 on failure.
int capGetVideoFormat(CapHwnd hwnd, BITMAPINFOHEADER* format, int size);
bool capSetVideoFormat(CapHwnd hwnd, const BITMAPINFOHEADER* format, int size);

bool capGrabFrameNoStop(CapHwnd hwnd);
bool capGrabFrame(CapHwnd hwnd);

bool capCaptureGetSetup(CapHwnd hwnd, CAPTUREPARMS* parms, int size);
bool capCaptureSetSetup(CapHwnd hwnd, const CAPTUREPARMS* parms, int size);
bool capCaptureSequence(CapHwnd hwnd);
bool capCaptureStop(CapHwnd hwnd);
bool capCaptureAbort(CapHwnd hwnd);

// Paths are 8-bit (UTF-8) strings. The set keeps the whole path; the get copies at most
// `size` bytes including the NUL (never half a character), so callers that hand the name back
// to the set pass a buffer of kCapFilePathSize.
inline constexpr int kCapFilePathSize = 4096;
bool capFileSetCaptureFile(CapHwnd hwnd, const char* path);
bool capFileGetCaptureFile(CapHwnd hwnd, char* path, int size);
// Reserves `bytes` (a 64-bit count) of disk space for the capture file.
bool capFileAlloc(CapHwnd hwnd, std::int64_t bytes);

// The recorded data of the capture file copied to `path`, replacing a file of that name.
bool capFileSaveAs(CapHwnd hwnd, const char* path);
// The frame the capture window holds, as a .bmp file.
bool capFileSaveDIB(CapHwnd hwnd, const char* path);
// Single frames into the capture file: each call appends the next frame; the file is a whole
// AVI file after every frame and after the close.
bool capCaptureSingleFrameOpen(CapHwnd hwnd);
bool capCaptureSingleFrame(CapHwnd hwnd);
bool capCaptureSingleFrameClose(CapHwnd hwnd);

// Palettes of the 8-bit output: palette files (RIFF "PAL "), and palettes made of `frames`
// sampled frames (auto) or of frames added one by one while `grab` is true and made when it is
// false (manual), with at most `colours` entries.
bool capPaletteOpen(CapHwnd hwnd, const char* path);
bool capPaletteSave(CapHwnd hwnd, const char* path);
bool capPaletteAuto(CapHwnd hwnd, int frames, int colours);
bool capPaletteManual(CapHwnd hwnd, bool grab, int colours);

// The sound format of sequences: its record's size (18 plus cbSize), the record copied into
// `format` (at most `size` bytes; the bytes copied, 0 on failure), and a new one.
int capGetAudioFormatSize(CapHwnd hwnd);
int capGetAudioFormat(CapHwnd hwnd, WAVEFORMATEX* format, int size);
bool capSetAudioFormat(CapHwnd hwnd, const WAVEFORMATEX* format, int size);

bool capDlgVideoFormat(CapHwnd hwnd);
bool capDlgVideoSource(CapHwnd hwnd);
bool capDlgVideoDisplay(CapHwnd hwnd);
bool capDlgVideoCompression(CapHwnd hwnd);

bool capEditCopy(CapHwnd hwnd);

}  // namespace tarnwick
