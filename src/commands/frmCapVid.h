// The Capture Video Sequence dialog: frame rate, time limit and sound of an ordinary sequence
// capture into the capture file, kept in section "settings"; OK sets the capture parameters and
// the sequence runs once the dialog has gone.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

#include "capture/mVFW.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnwick {

class MessageBoxes;
class SettingsStore;

// What the dialog works on, handed in by its opener.
struct CapVidContext {
    SettingsStore& settings;
    MessageBoxes& messages;
    CapHwnd capwnd = nullptr;
    // The audio format chooser with the given owner (ChooseAudioFormat).
    std::function<void(QWidget* owner)> chooseAudioFormat;
    // Fits the main window to the video image (after the video format dialog).
    std::function<void()> resizeToVideo;
    // Runs the sequence and returns when it has ended (the opener tells what failed in it);
    // empty: capCaptureSequence on the capture window.
    std::function<void()> captureSequence = {};
};

class frmCapVid : public QDialog {
    Q_OBJECT
public:
    // Loads the controls from the settings (LoadCaptureSettings).
    frmCapVid(CapVidContext context, QWidget* owner);

    // Microseconds per frame of a frame rate: 0 for 0, else 1 000 000 / fps to the nearest
    // integer.
    static std::int32_t microsSecFromFPS(std::int32_t fps);

    void LoadCaptureSettings();
    // Writes the four keys from the controls as they stand; throws AppError when the store
    // cannot be written.
    void SaveCaptureSettings();
    // Fills the capture parameters from the controls and the preferences and hands them to the
    // capture window.
    void ApplyCaptureSettings();
    void txtFps_LostFocus();
    // 0 OK, 1 Cancel, 2 Audio, 3 Video, 4 Compress.
    void Command1_Click(int index);

    // True once OK has been clicked.
    bool Accepted() const { return accepted_; }
    // The capture parameters of this opening (all 0 until OK).
    const CAPTUREPARMS& CaptureParms() const { return parms_; }

    std::array<QLabel*, 2> lblStaticText{};
    QLineEdit* txtFps = nullptr;
    QCheckBox* chkLimit = nullptr;
    QLineEdit* txtSec = nullptr;
    QCheckBox* chkAudio = nullptr;
    std::array<QPushButton*, 5> Command1{};

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CapVidContext ctx_;
    CAPTUREPARMS parms_;
    bool accepted_ = false;
};

// The sequence command (mnuCapVid): the dialog, modal over `owner`; after OK the capture runs
// on the capture window and returns when the sequence has ended; the settings are written
// whenever the dialog closes.
void CaptureVideoSequence(const CapVidContext& context, QWidget* owner);

// Capture parameters with every field 0, as a dialog's opening starts them.
CAPTUREPARMS ZeroCaptureParms();

}  // namespace tarnwick
