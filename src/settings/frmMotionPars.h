// The motion parameters dialog: shows the "Motion Monitor" settings, checks them on OK, saves
// all 33 keys and reports OK through its Tag. Every detector start opens a new one.
//
// The dialog knows nothing of the monitor, the main window or the capture commands: whatever it
// needs of them (the watch box size, the frame width, the alarm sound, the capture file and its
// commands) its opener hands it in MotionParsContext.
#pragma once

#include <QDialog>
#include <QLocale>
#include <QMap>
#include <QString>
#include <cstdint>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarnwick {

class MessageBoxes;
class SettingsStore;
struct ControlEntry;

// Source of the validation's errors, and (translated) the title of its messages.
inline constexpr const char* kValidationSource =
    QT_TRANSLATE_NOOP("tarnwick::frmMotionPars", "Проверка параметров");

struct MotionParsContext {
    SettingsStore& settings;
    MessageBoxes& messages;
    // The user's number rules (QLocale::system() in the program).
    QLocale locale;
    // The watch box size and the frame width (biWidth of the video format), in pixels.
    int BoxWidth = 0;
    int BoxHeight = 0;
    std::int32_t biWidth = 0;
    // Set once the capture window's compression dialog has been opened; outlives the dialog.
    bool& CompressionDialogOpened;
    // One alarm sound, as the monitor's last start set it up.
    std::function<void()> SoundAlarm;
    // The capture window's current capture file name (empty when it gives none).
    std::function<QString()> CaptureFileName;
    // The capture window's video compression dialog.
    std::function<void()> VideoCompressionDialog;
    // The main window's Set capture file command.
    std::function<void()> SetCaptureFile;
};

class frmMotionPars : public QDialog {
    Q_OBJECT
public:
    // Builds the window with every check box ticked and the first option of each pair
    // selected; nothing is read yet.
    frmMotionPars(MotionParsContext context, QWidget* owner);
    ~frmMotionPars() override;

    // The opening steps: Tag "", SoundTested false, the stored values, the capture file.
    // Throws AppError (source "mMotion") when a stored check box value cannot be shown; the
    // opener reports it and does not show the dialog.
    void Form_Load();

    // "OK" once OK has passed the validation and the values are saved; "" otherwise.
    QString Tag;
    // Set by the test sound button; cleared by each Form_Load.
    bool SoundTested = false;

    void Load_ValuesFromRegistry();
    // Writes all 33 keys in key order as one write (throws AppError when the store cannot be
    // written; then none is written).
    void Save_ValuesToRegistry();
    // Runs the validation steps, showing their messages; true when the values may be saved.
    bool ValuesAreValid();
    // Checks one text box (CnvType 5: a double, anything else: a 32-bit integer); throws
    // AppError with the box's tooltip when an enabled box holds a refused value.
    void VerifyTextBoxForType(QLineEdit* t, double vMin, double vMax, std::int32_t CnvType);

    // Buttons.
    void btnOK_Click();
    void btnCancel_Click();
    void btnTestSound_Click();
    void btnCompression_Click();
    void btnCaptureBrowse_Click();

    // Controls by name ("tVideoGamma", "opSoundType(1)", "frDoSound"); null for another kind.
    QWidget* Control(const QString& name) const;
    QLineEdit* TextBox(const QString& name) const;
    QCheckBox* CheckBox(const QString& name) const;
    QRadioButton* Option(const QString& name) const;
    QPushButton* Button(const QString& name) const;
    QGroupBox* Frame(const QString& name) const;
    QLabel* Label(const QString& name) const;

    // How much the twips geometry was enlarged so that every caption fits the font (1: not).
    double GeometryScale() const { return scale_; }
    // The fallback text of a numeric text box (its Tag).
    static QString FallbackText(const QLineEdit* t);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void PlaceControls();
    bool FitsAt(double scale) const;
    QRect PixelRect(const ControlEntry& entry, double scale) const;
    void ApplyRule(const QString& trigger);
    void SoundTypeRule();
    void CaptureTypeRule();
    void FrameRule(const QString& frame, bool on);
    void CheckBoxLimit(QLineEdit* t, const QString& checkBoxName);
    std::int32_t TextNumber(const QLineEdit* t) const;
    void ShowError(const QString& text, const QString& title);

    MotionParsContext ctx_;
    QMap<QString, QWidget*> controls_;
    double scale_ = 1.0;
    double tppX_ = 15.0;
    double tppY_ = 15.0;
    bool placedOnScreen_ = false;
};

// True while a check box counts as on: ticked or greyed.
bool IsTicked(const QCheckBox* box);

}  // namespace tarnwick
