// Small pieces that the capture commands' dialogs share: the fixed dialog frame, text boxes
// that take digits only, and the lenient number of a box's or a setting's text.
#pragma once

#include <QString>
#include <cstdint>

class QDialog;
class QLineEdit;
class QWidget;

namespace tarnwick {

class SettingsStore;

// A fixed dialog border without minimise and maximise boxes, kept out of the task bar; without
// a close box when `closeBox` is false. Qt centres a dialog on its owner when it is shown.
void MakeFixedDialog(QDialog& dialog, bool closeBox = true);

// A text box that accepts only the digits 0 to 9 (backspace and the other editing keys stay),
// at most `maxDigits` of them typed.
QLineEdit* DigitBox(const QString& text, int maxDigits, QWidget* parent);

// The number that the start of `text` forms, taken to the nearest integer (ties to even) and
// kept within 32 signed bits; text that is no number reads 0, "&H" introduces hexadecimal.
std::int32_t TextNumber(const QString& text);

// The same of a setting of the application (the default when the key is absent).
std::int32_t SettingNumber(const SettingsStore& settings, const QString& section,
                           const QString& key, const QString& defaultValue);

}  // namespace tarnwick
