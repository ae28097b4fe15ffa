// The records of the capture service with the field names and byte layouts that the program's
// capture calls pass around (image size, status, parameters, driver capabilities, frame header).
// Handles inside the records are kept as 32-bit values so that every record has the same size
// on every machine (the callers pass the sizes: 76, 96, 44 and 40 bytes).
#pragma once

#include <cstdint>

namespace tarnwick {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;

constexpr DWORD BI_RGB = 0;

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;  // > 0: rows bottom-up
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct CAPSTATUS {
    UINT uiImageWidth = 0;
    UINT uiImageHeight = 0;
    BOOL fLiveWindow = 0;     // preview is on
    BOOL fOverlayWindow = 0;  // overlay is on (never: no driver has overlay)
    BOOL fScale = 0;
    POINT ptScroll;
    BOOL fUsingDefaultPalette = 1;
    BOOL fAudioHardware = 0;
    BOOL fCapFileExists = 0;
    DWORD dwCurrentVideoFrame = 0;  // frames of the running (or last) sequence
    DWORD dwCurrentVideoFramesDropped = 0;
    DWORD dwCurrentWaveSamples = 0;
    DWORD dwCurrentTimeElapsedMS = 0;
    DWORD hPalCurrent = 0;
    BOOL fCapturingNow = 0;
    DWORD dwReturn = 0;  // last error number
    UINT wNumVideoAllocated = 0;
    UINT wNumAudioAllocated = 0;
};
static_assert(sizeof(CAPSTATUS) == 76);

constexpr UINT AVSTREAMMASTER_AUDIO = 0;
constexpr UINT AVSTREAMMASTER_NONE = 1;

struct CAPTUREPARMS {
    DWORD dwRequestMicroSecPerFrame = 66667;  // 0: every frame the source delivers
    BOOL fMakeUserHitOKToCapture = 0;
    UINT wPercentDropForError = 10;
    BOOL fYield = 0;
    DWORD dwIndexSize = 34952;  // most frames in one sequence (0: no limit)
    UINT wChunkGranularity = 0;
    BOOL fUsingDOSMemory = 0;
    UINT wNumVideoRequested = 32;
    BOOL fCaptureAudio = 0;
    UINT wNumAudioRequested = 4;
    UINT vKeyAbort = 27;  // virtual key code (27 = Esc, 32 = space, 65.. letters), 0 = none
    BOOL fAbortLeftMouse = 1;
    BOOL fAbortRightMouse = 1;
    BOOL fLimitEnabled = 0;
    UINT wTimeLimit = 0;  // seconds
    BOOL fMCIControl = 0;
    BOOL fStepMCIDevice = 0;
    DWORD dwMCIStartTime = 0;
    DWORD dwMCIStopTime = 0;
    BOOL fStepCaptureAt2x = 0;
    UINT wStepCaptureAverageFrames = 0;
    DWORD dwAudioBufferSize = 0;
    BOOL fDisableWriteCache = 0;
    UINT AVStreamMaster = AVSTREAMMASTER_AUDIO;
};
static_assert(sizeof(CAPTUREPARMS) == 96);

struct CAPDRIVERCAPS {
    UINT wDeviceIndex = 0;
    BOOL fHasOverlay = 0;
    BOOL fHasDlgVideoSource = 0;
    BOOL fHasDlgVideoFormat = 0;
    BOOL fHasDlgVideoDisplay = 0;
    BOOL fCaptureInitialized = 0;
    BOOL fDriverSuppliesPalettes = 0;
    DWORD hVideoIn = 0;
    DWORD hVideoOut = 0;
    DWORD hVideoExtIn = 0;
    DWORD hVideoExtOut = 0;
};
static_assert(sizeof(CAPDRIVERCAPS) == 44);

constexpr DWORD VHDR_DONE = 0x00000001;
constexpr DWORD VHDR_PREPARED = 0x00000002;
constexpr DWORD VHDR_INQUEUE = 0x00000004;
constexpr DWORD VHDR_KEYFRAME = 0x00000008;

// The header of one frame handed to the frame and video-stream callbacks. lpData points at the
// bottom-up DIB pixels; they stay valid until the callback returns.
struct VIDEOHDR {
    BYTE* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesUsed = 0;
    DWORD dwTimeCaptured = 0;  // milliseconds since streaming (or the sequence) started
    std::uintptr_t dwUser = 0;
    DWORD dwFlags = 0;
    std::uintptr_t dwReserved[4] = {0, 0, 0, 0};
};

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag = 1;  // PCM
    WORD nChannels = 1;
    DWORD nSamplesPerSec = 11025;
    DWORD nAvgBytesPerSec = 11025;
    WORD nBlockAlign = 1;
    WORD wBitsPerSample = 8;
    WORD cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// Status numbers sent to the status callback.
constexpr int IDS_CAP_BEGIN = 300;              // a sequence starts
constexpr int IDS_CAP_END = 301;                // a sequence has ended
constexpr int IDS_CAP_STAT_VIDEOCURRENT = 503;  // progress: frames, dropped, seconds
constexpr int IDS_CAP_STAT_VIDEOONLY = 504;     // summary at the end of a sequence

// Error numbers sent to the error callback (the text names the file or device and the reason).
constexpr int IDS_CAP_CANTOPEN = 405;            // the capture file cannot be created
constexpr int IDS_CAP_FILE_WRITE_ERROR = 416;    // writing the capture file failed (disk full, ...)
constexpr int IDS_CAP_WAVE_OPEN_ERROR = 422;     // no sound input: the sequence is video only
constexpr int IDS_CAP_NO_FRAME_CAP_ERROR = 434;  // the source delivered no frame in time
constexpr int IDS_CAP_VIDEO_OPEN_ERROR = 436;    // the driver could not be opened
constexpr int IDS_CAP_SOURCE_LOST = 437;         // the device or stream ended or failed
constexpr int IDS_CAP_COMPRESSOR_ERROR = 440;    // the chosen encoder failed
constexpr int IDS_CAP_RECORDING_ERROR = 442;     // too many frames dropped
constexpr int IDS_CAP_CALLBACK_ERROR = 450;      // a frame, stream or status callback failed
constexpr int IDS_CAP_DRIVER_MESSAGE = 451;      // the video library reports an error

}  // namespace tarnwick
