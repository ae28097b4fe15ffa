// The preferences dialog: the main window's background colour, the most frames of a sequence
// and the stream that sets a sequence's length, kept in section "preferences".
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tarnwick {

class MessageBoxes;
class SettingsStore;

struct PrefsContext {
    SettingsStore& settings;
    MessageBoxes& messages;
    // Sets the main window's background colour (0x00BBGGRR, or a system colour).
    std::function<void(std::uint32_t colour)> setBackColor;
};

// The options' values, in option order.
inline constexpr std::array<std::uint32_t, 4> kPrefsColours{0x80000005u, 0xC0C0C0u, 0x404040u, 0u};
inline constexpr std::array<std::int32_t, 2> kPrefsMaxFrames{27000, 324000};

class frmPrefs : public QDialog {
    Q_OBJECT
public:
    // Loads the held values and selects their options.
    frmPrefs(PrefsContext context, QWidget* owner);

    void optColor_Click(int index);
    void optMaxFrames_Click(int index);
    void optSynch_Click(int index);
    // Applies the colour to the main window at once, writes the three keys and closes; a store
    // that cannot be written is reported and the dialog stays open.
    void cmdOK_Click();
    void cmdCancel_Click();

    // The held values.
    std::uint32_t Colour() const { return colour_; }
    std::int32_t MaxFrames() const { return maxFrames_; }
    QString StreamMaster() const { return master_; }

    std::array<QGroupBox*, 3> staticframe{};
    std::array<QRadioButton*, 4> optColor{};
    std::array<QRadioButton*, 2> optMaxFrames{};
    std::array<QRadioButton*, 2> optSynch{};
    QLabel* lblSynchNote = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void Form_Load();
    // Selects an option; its click handler runs when it was not selected yet.
    static void Select(QRadioButton* option);

    PrefsContext ctx_;
    std::uint32_t colour_ = 0x404040u;
    std::int32_t maxFrames_ = 27000;
    QString master_ = QStringLiteral("AUDIO");
};

}  // namespace tarnwick
