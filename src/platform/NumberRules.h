// Every conversion between the settings store's texts and numbers, in one place.
//
// Two families of reads:
//  - the lenient leading-number read: the number that the text's first characters form,
//    always with "." as the decimal point whatever the locale; a text that is no number
//    reads 0; "&H" introduces hexadecimal only where the caller allows it;
//  - the locale-aware reads: the whole text (blanks around it ignored) parsed by the
//    number rules of the given locale (normally QLocale::system()). Group separators are
//    refused, so that "0,5" under a locale with a decimal point is an error rather than 5.
//    A text that does not parse, or whose value does not fit, throws AppError naming the
//    setting and the text.
// The writes give the canonical texts: integers as plain digits, floats with at most 15
// significant digits, no exponent, no trailing zeros and the locale's decimal separator.
//
// Functions whose result depends on the locale take it as a parameter; the lenient read,
// the rounding and the integer text are the same under every locale and take none.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/Rounding.h"

namespace tarnwick {

// Error numbers raised by the reads below (AppError::number()).
inline constexpr std::int32_t kErrNotANumber = 530;
inline constexpr std::int32_t kErrOutOfRange = 531;
// Source of the errors raised here; callers may rethrow with a source of their own.
inline const QString kNumberRulesSource = QStringLiteral("NumberRules");

enum class HexPrefix { NotAllowed, Allowed };

// The lenient leading-number read. Leading blanks are skipped; then an optional sign,
// digits with an optional "." fraction and an optional exponent ("e" or "E", sign, digits)
// are taken as far as they go: "12abc" is 12, "1.5e" is 1.5, ".5" is 0.5, "abc" and "" are 0.
// With HexPrefix::Allowed, "&H" (either case) followed by hexadecimal digits gives that
// number ("&H404040" is 4210752); a value of eight digits with the top bit set is taken as
// a negative 32-bit number, so "&H80000005" reads as -2147483643, the same as its decimal
// text, and either cast to 32 bits gives the bit pattern 0x80000005.
// A decimal value too large for a double reads as plus or minus infinity.
double LeadingNumber(const QString& text, HexPrefix hex = HexPrefix::NotAllowed);

// The locale's parse of the whole text, or nothing when it does not parse or is not finite.
std::optional<double> ParseLocaleNumber(const QString& text, const QLocale& locale);

enum class IntWidth { Int16, Int32 };

// An integer setting: the locale's parse rounded half-even, which must fit `width`.
// Throws AppError (kErrNotANumber or kErrOutOfRange) whose description names `name` and `text`.
std::int32_t ReadLocaleInteger(const QString& text, const QLocale& locale, IntWidth width,
                               const QString& name);

// A single-precision setting (the gamma): the locale's parse, which must fit a float.
// Throws AppError like ReadLocaleInteger.
float ReadLocaleSingle(const QString& text, const QLocale& locale, const QString& name);

// The lenient read rounded half-even, which must fit `width`; throws kErrOutOfRange naming
// `name` and `text` when it does not ("abc" is 0, never an error).
std::int32_t ReadRoundedLeadingInteger(const QString& text, IntWidth width, const QString& name,
                                       HexPrefix hex = HexPrefix::NotAllowed);

// A flag: on when the lenient leading number is not 0 ("1", "2", "0.4" on; "0", "", "x" off).
bool ReadFlag(const QString& text);

// An integer as plain decimal digits, with a leading "-" when negative ("7", "-12").
QString CanonicalIntegerText(std::int64_t value);

// A float as decimal text of at most 15 significant digits, without exponent, without
// trailing zeros, with the locale's decimal separator and minus sign ("0,5" under ru_RU,
// "0.5" under en_US, "10", "0.1"). Non-finite values give the locale's own text.
QString CanonicalFloatText(double value, const QLocale& locale);

}  // namespace tarnwick
