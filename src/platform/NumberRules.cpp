/*
 * Turns texts into numbers in two ways, and numbers back into text. LeadingNumber reads the
 * longest number at the start of a text and gives 0 when there is none, while ParseLocaleNumber
 * takes the whole trimmed text in a locale's format or nothing. The integer and single readers
 * build on one of them and throw AppError, with kNumberRulesSource as source, for text that is no
 * number or a value outside the target type. CanonicalFloatText writes a double with up to 15
 * significant digits, never in exponent form.
 */
#include "platform/NumberRules.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/AppError.h"

namespace tarnwick {

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// Reads hex digits from pos up to the first other character, and none gives 0. Values from
// 0x80000000 to 0xFFFFFFFF are taken as signed 32-bit, so "&HFFFFFFFF" gives -1 and "&H80000000"
// gives -2147483648, while wider values stay positive.
double ReadHex(const QString& text, qsizetype pos) {
    std::uint64_t value = 0;
    bool any = false;
    for (; pos < text.size(); ++pos) {
        int d = HexDigit(text[pos]);
        if (d < 0) break;
        any = true;
        // The check comes before the shift, because a value above max >> 4 would lose its top
        // digit; more than 16 significant hex digits give infinity.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            return std::numeric_limits<double>::infinity();
        }
        value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    if (!any) return 0.0;
    if (value >= 0x80000000u && value <= 0xFFFFFFFFu) {
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    }
    return static_cast<double>(value);
}

[[noreturn]] void ThrowNotANumber(const QString& name, const QString& text) {
    throw AppError(
        kErrNotANumber, kNumberRulesSource.toStdString(),
        QCoreApplication::translate("tarnwick::NumberRules",
                                    "Параметр \"%1\": значение \"%2\" не является числом")
            .arg(name, text)
            .toStdString());
}

[[noreturn]] void ThrowOutOfRange(const QString& name, const QString& text, double low,
                                  double high) {
    throw AppError(
        kErrOutOfRange, kNumberRulesSource.toStdString(),
        QCoreApplication::translate("tarnwick::NumberRules",
                                    "Параметр \"%1\": значение \"%2\" вне допустимых пределов "
                                    "(от %3 до %4)")
            .arg(name, text, QString::number(low, 'g', 10), QString::number(high, 'g', 10))
            .toStdString());
}

// The negated test also rejects NaN. With Int16, a rounded 32768 fails the bounds -32768 to 32767
// and throws kErrOutOfRange.
std::int32_t FitInteger(double rounded, IntWidth width, const QString& name, const QString& text) {
    const double low = width == IntWidth::Int16 ? std::numeric_limits<std::int16_t>::min()
                                                : std::numeric_limits<std::int32_t>::min();
    const double high = width == IntWidth::Int16 ? std::numeric_limits<std::int16_t>::max()
                                                 : std::numeric_limits<std::int32_t>::max();
    if (!(rounded >= low && rounded <= high)) ThrowOutOfRange(name, text, low, high);
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

// Only spaces and tabs are skipped before the number. A '+' is dropped and a '-' kept, and digits
// are gathered before and after one '.', so "  -12.5kg" gives -12.5 and "-" or "." alone gives 0.
double LeadingNumber(const QString& text, HexPrefix hex) {
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n && IsBlank(text[pos])) ++pos;

    // The hex form "&H" or "&h" takes no sign, and everything after it is handed to ReadHex.
    if (hex == HexPrefix::Allowed && pos + 1 < n && text[pos] == u'&' &&
        (text[pos + 1] == u'H' || text[pos + 1] == u'h')) {
        return ReadHex(text, pos + 2);
    }

    std::string number;
    if (pos < n && (text[pos] == u'+' || text[pos] == u'-')) {
        if (text[pos] == u'-') number.push_back('-');
        ++pos;
    }
    bool digits = false;
    while (pos < n && IsDigit(text[pos])) {
        number.push_back(static_cast<char>(text[pos].unicode()));
        digits = true;
        ++pos;
    }
    if (pos < n && text[pos] == u'.') {
        number.push_back('.');
        ++pos;
        while (pos < n && IsDigit(text[pos])) {
            number.push_back(static_cast<char>(text[pos].unicode()));
            digits = true;
            ++pos;
        }
    }
    if (!digits) return 0.0;
    // An exponent counts only when at least one digit follows it ("1.5e" is 1.5).
    if (pos < n && (text[pos] == u'e' || text[pos] == u'E')) {
        qsizetype p = pos + 1;
        std::string exponent = "e";
        if (p < n && (text[p] == u'+' || text[p] == u'-')) {
            exponent.push_back(static_cast<char>(text[p].unicode()));
            ++p;
        }
        if (p < n && IsDigit(text[p])) {
            while (p < n && IsDigit(text[p])) {
                exponent.push_back(static_cast<char>(text[p].unicode()));
                ++p;
            }
            number += exponent;
        }
    }

    double value = 0.0;
    const char* first = number.data();
    const char* last = first + number.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    (void)ptr;
    // A negative exponent marks a value too small, which becomes a zero with the number's sign;
    // any other overflow becomes infinity with that sign, so "-1e400" gives -infinity.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: from_chars leaves the value untouched.
        const bool negative = number.front() == '-';
        const auto e = number.find_first_of("eE");
        const bool tiny = e != std::string::npos && number[e + 1] == '-';
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc()) return 0.0;
    return value;
}

std::optional<double> ParseLocaleNumber(const QString& text, const QLocale& locale) {
    QLocale strict = locale;
    // Group separators are refused, so "1,234" in an English locale is no number rather than 1234;
    // infinity and NaN are refused by the isfinite test as well.
    strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::int32_t ReadLocaleInteger(const QString& text, const QLocale& locale, IntWidth width,
                               const QString& name) {
    const std::optional<double> value = ParseLocaleNumber(text, locale);
    if (!value) ThrowNotANumber(name, text);
    return FitInteger(RoundHalfEven(*value), width, name, text);
}

float ReadLocaleSingle(const QString& text, const QLocale& locale, const QString& name) {
    const std::optional<double> value = ParseLocaleNumber(text, locale);
    if (!value) ThrowNotANumber(name, text);
    const float single = static_cast<float>(*value);
    // A value whose float is not finite is reported as out of range, with the largest float as the
    // bounds.
    if (!std::isfinite(single)) {
        ThrowOutOfRange(name, text, -std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::max());
    }
    return single;
}

std::int32_t ReadRoundedLeadingInteger(const QString& text, IntWidth width, const QString& name,
                                       HexPrefix hex) {
    return FitInteger(RoundHalfEven(LeadingNumber(text, hex)), width, name, text);
}

// Any nonzero leading number is true: "-1" and "0.5x" are true, while "abc" and "0" are false.
bool ReadFlag(const QString& text) {
    return LeadingNumber(text) != 0.0;
}

// Plain digits, with only a '-' as sign, no group separators and no locale.
QString CanonicalIntegerText(std::int64_t value) {
    return QString::number(value);
}

QString CanonicalFloatText(double value, const QLocale& locale) {
    if (!std::isfinite(value)) return locale.toString(value);
    // -0.0 equals 0.0, so it also gives "0".
    if (value == 0.0) return QStringLiteral("0");

    // 15 significant digits in scientific form: "-d.dddddddddddddde+XX".
    char buffer[64];
    // Precision 14 after the point gives 15 significant digits.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    if (ec != std::errc()) return locale.toString(value, 'g', 15);
    const std::string scientific(buffer, end);

    const bool negative = scientific.front() == '-';
    const auto ePos = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (scientific[i] != '.') digits.push_back(scientific[i]);
    }
    const int exponent = std::stoi(scientific.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string integerPart;
    std::string fractionPart;
    // The exponent places the decimal point in the trimmed digits. For example, 1234.5 is
    // "1.23450000000000e+03", trimmed to "12345" with exponent 3, so 4 integer digits give "1234"
    // and the fraction "5"; 1e20 gives "1" with 20 zeros appended.
    if (exponent >= 0) {
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            integerPart = digits + std::string(intDigits - digits.size(), '0');
        } else {
            integerPart = digits.substr(0, intDigits);
            fractionPart = digits.substr(intDigits);
        }
    } else {
        // A negative exponent adds -exponent - 1 leading zeros, so 0.00125 ("1.25...e-03") becomes
        // "0" and "00125".
        integerPart = "0";
        fractionPart = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }

    QString result;
    if (negative) result += locale.negativeSign();
    result += QString::fromLatin1(integerPart);
    if (!fractionPart.empty()) {
        // Only the decimal point and the minus sign come from the locale; in a locale with a
        // comma, 1234.5 becomes "1234,5".
        result += locale.decimalPoint();
        result += QString::fromLatin1(fractionPart);
    }
    return result;
}

}  // namespace tarnwick
