/*
 * Provides an AudioCompressionManager backed by an AudioInput, which it holds by reference and
 * must not outlive. acmMetrics answers only the largest-format-size query, and only while the
 * input is available. acmFormatChooseA lists the input's formats in a modal dialog and copies the
 * chosen one into the caller's structure. Both calls leave a reason in lastError_ for
 * lastErrorText(). PcmFormatText gives the text used both for the list rows and for the result.
 */
#include "platform/capture/AudioCompression.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <cstring>

#include "platform/capture/AudioInput.h"

namespace tarnwick {

namespace {

class DesktopAcm final : public AudioCompressionManager {
public:
    explicit DesktopAcm(AudioInput& input) : input_(input) {}

    MMRESULT acmMetrics(void* object, UINT metric, DWORD* value) override {
        lastError_.clear();
        // Only the largest-format-size query, with no object and a place for the value, is
        // answered; anything else is an error.
        if (object != nullptr || metric != ACM_METRIC_MAX_SIZE_FORMAT || value == nullptr) {
            lastError_ = QCoreApplication::translate("tarnwick::AudioCompression",
                                                     "Список звуковых форматов запрошен неверно");
            return MMSYSERR_ERROR;
        }
        // available() may write its own reason into lastError_.
        if (!input_.available(&lastError_)) return MMSYSERR_NODRIVER;
        *value = sizeof(WAVEFORMATEX);
        return MMSYSERR_NOERROR;
    }

    QString lastErrorText() const override { return lastError_; }

    MMRESULT acmFormatChooseA(ACMFORMATCHOOSE* c) override {
        // The buffer must hold a whole WAVEFORMATEX because the chosen one is copied over it in
        // full. These rejections return before lastError_ is cleared, leaving it as it was.
        if (c == nullptr || c->pwfx == nullptr || c->cbwfx < sizeof(WAVEFORMATEX)) {
            return MMSYSERR_ERROR;
        }
        lastError_.clear();
        const std::vector<WAVEFORMATEX> formats = input_.formats();
        if (formats.empty()) {
            lastError_ = QCoreApplication::translate(
                "tarnwick::AudioCompression", "Звуковой вход не записывает ни в одном формате");
            return MMSYSERR_NODRIVER;
        }
        QDialog dialog(c->hwndOwner);
        dialog.setObjectName(QStringLiteral("SoundFormatChooser"));
        dialog.setWindowTitle(
            c->pszTitle.isEmpty()
                ? QCoreApplication::translate("tarnwick::AudioCompression", "Sound Selection")
                : c->pszTitle);
        auto* label = new QLabel(
            QCoreApplication::translate("tarnwick::AudioCompression", "&Format:"), &dialog);
        auto* list = new QListWidget(&dialog);
        list->setObjectName(QStringLiteral("lstFormats"));
        label->setBuddy(list);
        // The first row is current unless the caller asks to start from its structure and a format
        // equals it byte for byte; if several are equal, the last one wins.
        int current = 0;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            list->addItem(PcmFormatText(formats[i]));
            if ((c->fdwStyle & ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT) &&
                std::memcmp(&formats[i], c->pwfx, sizeof(WAVEFORMATEX)) == 0) {
                current = static_cast<int>(i);
            }
        }
        list->setCurrentRow(current);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        // A double-click accepts the dialog with the clicked row already current.
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(label);
        layout->addWidget(list);
        layout->addWidget(buttons);
        // Cancel, Esc or no current row returns ACMERR_CANCELED and leaves the caller's structure
        // untouched.
        if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return ACMERR_CANCELED;
        const WAVEFORMATEX& chosen = formats[static_cast<std::size_t>(list->currentRow())];
        std::memcpy(c->pwfx, &chosen, sizeof chosen);
        // The tag and the text describe the chosen format, and the text matches its row in the
        // list.
        c->szFormatTag = QStringLiteral("PCM");
        c->szFormat = PcmFormatText(chosen);
        return MMSYSERR_NOERROR;
    }

private:
    AudioInput& input_;
    QString lastError_;
};

}  // namespace

QString PcmFormatText(const WAVEFORMATEX& f) {
    // The rate is shown in kHz with three decimals and a point, whatever the locale. In the
    // untranslated text, 44100 samples per second, 16 bits and two channels give "44.100 kHz, 16
    // Bit, Stereo". Every channel count other than 1 reads as Stereo.
    return QCoreApplication::translate("tarnwick::AudioCompression", "%1 kHz, %2 Bit, %3")
        .arg(f.nSamplesPerSec / 1000.0, 0, 'f', 3)
        .arg(f.wBitsPerSample)
        .arg(f.nChannels == 1
                 ? QCoreApplication::translate("tarnwick::AudioCompression", "Mono")
                 : QCoreApplication::translate("tarnwick::AudioCompression", "Stereo"));
}

std::unique_ptr<AudioCompressionManager> desktopAudioCompressionManager(AudioInput& input) {
    // The returned object keeps a reference to input.
    return std::make_unique<DesktopAcm>(input);
}

}  // namespace tarnwick
