#include "commands/mACM.h"

#include <QCoreApplication>
#include <vector>

#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "platform/capture/AudioCompression.h"

namespace tarnwick {

void ChooseAudioFormat(QWidget* owner, CapHwnd capwnd, AudioCompressionManager& acm,
                       MessageBoxes& messages) {
    auto inform = [&](const QString& text) {
        messages.show(text, kAppTitle, MsgIcon::Information, MsgButtons::Ok);
    };
    // 1. On Linux the manager is the desktop's sound server: its own reason says what went wrong
    // (no server, no input), where a bare "returned an error" would tell the user nothing.
    DWORD maxSize = 0;
    if (acm.acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &maxSize) != MMSYSERR_NOERROR) {
        const QString reason = acm.lastErrorText();
        inform(
            reason.isEmpty()
                ? QCoreApplication::translate("tarnwick::mACM", "Звуковой сервер вернул ошибку")
                : QCoreApplication::translate("tarnwick::mACM", "Звуковой сервер вернул ошибку: %1")
                      .arg(reason));
        return;
    }
    // 2. Never smaller than one format record, whatever the metric said.
    std::vector<std::uint8_t> block(std::max<DWORD>(maxSize, sizeof(WAVEFORMATEX)), 0);
    auto* format = reinterpret_cast<WAVEFORMATEX*>(block.data());
    // 3.
    const int size = capGetAudioFormatSize(capwnd);
    capGetAudioFormat(capwnd, format, std::min<int>(size, static_cast<int>(block.size())));
    // 4.
    ACMFORMATCHOOSE choose;
    choose.cbStruct = kAcmFormatChooseSize;
    choose.fdwStyle = ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT;
    choose.hwndOwner = owner;
    choose.pwfx = format;
    choose.cbwfx = static_cast<DWORD>(size);
    choose.pszTitle = QCoreApplication::translate("tarnwick::mACM", "Select Sound Format");
    choose.fdwEnum = ACM_FORMATENUMF_HARDWARE | ACM_FORMATENUMF_INPUT;
    // 5.
    if (acm.acmFormatChooseA(&choose) == MMSYSERR_NOERROR) {
        const int chosenSize = static_cast<int>(sizeof(WAVEFORMATEX)) + format->cbSize;
        if (!capSetAudioFormat(capwnd, format, chosenSize))
            inform(QCoreApplication::translate("tarnwick::mACM", "Could not set new audio format"));
    }
    // 6. The block goes with this scope.
}

}  // namespace tarnwick
