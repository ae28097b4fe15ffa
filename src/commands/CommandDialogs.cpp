/*
 * Helpers shared by the command dialogs: window flags for a fixed frame, line edits that take
 * digits only, and a lenient conversion of text to a clamped 32-bit integer, which SettingNumber
 * applies to stored settings.
 */
#include "commands/CommandDialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <cmath>

#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

void MakeFixedDialog(QDialog& dialog, bool closeBox) {
    // CustomizeWindowHint with only the title hint leaves out the minimise and maximise buttons.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) flags |= Qt::WindowCloseButtonHint;
    dialog.setWindowFlags(flags);
}

QLineEdit* DigitBox(const QString& text, int maxDigits, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setMaxLength(maxDigits);
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxDigits)), box));
    return box;
}

std::int32_t TextNumber(const QString& text) {
    const double v = RoundHalfEven(LeadingNumber(text, HexPrefix::Allowed));
    if (std::isnan(v)) return 0;
    // The clamp comes before the cast, so 3e9 becomes 2147483647 instead of an out-of-range
    // conversion.
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

std::int32_t SettingNumber(const SettingsStore& settings, const QString& section,
                           const QString& key, const QString& defaultValue) {
    return TextNumber(settings.GetSetting(kAppTitle, section, key, defaultValue));
}

}  // namespace tarnwick
