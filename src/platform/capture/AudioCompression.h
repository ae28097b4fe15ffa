// The audio compression manager's calls that the audio format command makes: its metrics and
// its format chooser, with the platform's record and constants. The chooser is our own dialog
// listing the PCM formats that the sound input records.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/capture/CaptureRecords.h"

class QWidget;

namespace tarnwick {

class AudioInput;

using MMRESULT = std::uint32_t;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT ACMERR_CANCELED = 0x204;

constexpr UINT ACM_METRIC_MAX_SIZE_FORMAT = 50;
constexpr DWORD ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT = 0x00000040;
constexpr DWORD ACM_FORMATENUMF_HARDWARE = 0x00400000;
constexpr DWORD ACM_FORMATENUMF_INPUT = 0x00800000;
// The record's size as the program passes it in cbStruct.
constexpr DWORD kAcmFormatChooseSize = 232;

struct ACMFORMATCHOOSE {
    DWORD cbStruct = 0;
    DWORD fdwStyle = 0;
    QWidget* hwndOwner = nullptr;
    WAVEFORMATEX* pwfx = nullptr;  // in: the format to start on; out: the chosen one
    DWORD cbwfx = 0;               // the size of the block at pwfx
    QString pszTitle;
    QString szFormatTag;  // out: the chosen format's tag ("PCM")
    QString szFormat;     // out: the chosen format's description
    QString* pszName = nullptr;
    DWORD cchName = 0;
    DWORD fdwEnum = 0;
    WAVEFORMATEX* pwfxEnum = nullptr;
};

class AudioCompressionManager {
public:
    virtual ~AudioCompressionManager() = default;
    // ACM_METRIC_MAX_SIZE_FORMAT with no object: the largest format record, into *value.
    virtual MMRESULT acmMetrics(void* object, UINT metric, DWORD* value) = 0;
    // The chooser; MMSYSERR_NOERROR when a format was confirmed (then it is at pwfx).
    virtual MMRESULT acmFormatChooseA(ACMFORMATCHOOSE* choose) = 0;
    // Why the last call failed, in words the user can act on (the sound server's own reason);
    // empty when it did not fail or no reason is known.
    virtual QString lastErrorText() const { return {}; }
};

// Over the desktop's sound input: the metrics fail when no sound server or input answers; the
// chooser lists the formats `input` records.
std::unique_ptr<AudioCompressionManager> desktopAudioCompressionManager(AudioInput& input);

// "11.025 kHz, 16 Bit, Stereo".
QString PcmFormatText(const WAVEFORMATEX& format);

}  // namespace tarnwick
