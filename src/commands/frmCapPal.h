// The Capture Palette dialog: a palette for the 8-bit output made from 100 sampled frames of the
// live picture, or from frames picked one by one; the colour count is kept in section "palette".
#pragma once

#include <QDialog>
#include <cstdint>

#include "capture/mVFW.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnwick {

class SettingsStore;
class MessageBoxes;

struct CapPalContext {
    CapHwnd capwnd = nullptr;
    SettingsStore& settings;
    MessageBoxes& messages;
};

class frmCapPal : public QDialog {
    Q_OBJECT
public:
    frmCapPal(const CapPalContext& context, QWidget* owner);

    // 16 to 256.
    void txtColors_LostFocus();
    void cmdFrame_Click();
    void cmdStart_Click();
    void cmdCancel_Click();

    std::int32_t FrameCount() const { return count_; }
    bool ManualPalette() const { return manual_; }

    QLabel* lblStatic = nullptr;
    QLabel* lblColors = nullptr;
    QLineEdit* txtColors = nullptr;
    QLabel* lblFrames = nullptr;
    QPushButton* cmdFrame = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The colour count the capture window is sent, after the box's rule.
    int Colours();

    CapHwnd capwnd_;
    SettingsStore& settings_;
    MessageBoxes& messages_;
    std::int32_t count_ = 0;
    bool manual_ = false;
};

}  // namespace tarnwick
