/*
 * Checks the number rules against fixed tables. LeadingNumber reads the number formed by a text's
 * first characters, optionally in an &H hex form, and RoundHalfEven rounds ties to even.
 * ReadLocaleInteger and ReadLocaleSingle need the whole text to be a number in the given locale;
 * on failure they throw an AppError whose description names the key and quotes the text.
 * ReadRoundedLeadingInteger adds rounding and a range check to the lenient leading read.
 * CanonicalFloatText writes up to 15 significant digits with the locale's separator, and
 * ParseLocaleNumber reads that back exactly.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "core/AppError.h"
#include "platform/NumberRules.h"

namespace tarnwick {
namespace {

// In these tests the Russian locale writes a comma before the fraction and the English one a
// point.
const QLocale kRu(QLocale::Russian, QLocale::Russia);
const QLocale kEn(QLocale::English, QLocale::UnitedStates);

struct LeadingCase {
    const char* text;
    HexPrefix hex;
    double expected;
};

TEST(NumberRules, LeadingNumberReadsWhatTheFirstCharactersForm) {
    const HexPrefix no = HexPrefix::NotAllowed;
    const HexPrefix hex = HexPrefix::Allowed;
    // A comma ends the number ("2,5" gives 2). An exponent without digits is left off ("1e+" gives
    // 1), and leading blanks and zeros are skipped. With hex allowed, eight digits with the top
    // bit set read as negative: &HFFFFFFFF gives -1, and &H80000005 gives 0x80000005 - 2^32 =
    // -2147483643. Four digits stay positive (65535), and nine digits go past 32 bits
    // (4294967296).
    const LeadingCase cases[] = {
        {"12abc", no, 12},
        {"abc", no, 0},
        {"", no, 0},
        {"   7", no, 7},
        {"07", no, 7},
        {"-3.5x", no, -3.5},
        {"+2", no, 2},
        {".5", no, 0.5},
        {"5.", no, 5},
        {"1.5e", no, 1.5},
        {"1.5e2", no, 150},
        {"1E-2", no, 0.01},
        {"1e+", no, 1},
        {"2,5", no, 2},
        {"0,5", no, 0},
        {"-", no, 0},
        {".", no, 0},
        {"1 2", no, 1},
        {"&H404040", no, 0},
        {"&H404040", hex, 4210752},
        {"&h10", hex, 16},
        {"&H", hex, 0},
        {"&Hzz", hex, 0},
        {"&H1g", hex, 1},
        {"&HFFFF", hex, 65535},
        {"&HFFFFFFFF", hex, -1},
        {"&H80000005", hex, -2147483643},
        {"&H100000000", hex, 4294967296.0},
        {"12", hex, 12},
        {"-2147483643", hex, -2147483643},
    };
    for (const LeadingCase& c : cases) {
        // Exact double equality: each expected value is what the text's digits give, with no
        // tolerance.
        EXPECT_EQ(LeadingNumber(QString::fromUtf8(c.text), c.hex), c.expected)
            << "text \"" << c.text << "\"";
    }
}

TEST(NumberRules, LeadingNumberBeyondDoubleRange) {
    // Overflow gives an infinity with the text's sign, and underflow gives 0; neither is an error.
    EXPECT_EQ(LeadingNumber("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(LeadingNumber("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(LeadingNumber("1e-999"), 0.0);
}

TEST(NumberRules, RoundHalfEven) {
    // Ties go to even for both signs. 32767.5 becomes 32768, outside Int16. 0.49999999999999994 is
    // the double just below 0.5, where adding 0.5 and flooring would give 1.
    const double cases[][2] = {{0.5, 0},         {1.5, 2},
                               {2.5, 2},         {3.5, 4},
                               {-0.5, 0},        {-1.5, -2},
                               {-2.5, -2},       {2.4999, 2},
                               {2.6, 3},         {-2.6, -3},
                               {7, 7},           {1e300, 1e300},
                               {32767.5, 32768}, {0.49999999999999994, 0}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c[0]), c[1]) << c[0];

    // The rounding does not follow the floating-point rounding mode.
    const int mode = std::fegetround();
    std::fesetround(FE_UPWARD);
    const double up = RoundHalfEven(2.5);
    std::fesetround(mode);
    EXPECT_EQ(up, 2.0);
}

struct IntegerCase {
    const QLocale* locale;
    const char* text;
    IntWidth width;
    // expected is read only in rows where error is 0.
    std::int32_t expected;  // when error == 0
    std::int32_t error;
};

TEST(NumberRules, LocaleIntegerRead) {
    const IntWidth i16 = IntWidth::Int16;
    const IntWidth i32 = IntWidth::Int32;
    // Rounding comes before the range check: "32767,5" becomes 32768, out of range for Int16. The
    // whole text must be a number in the locale, so "2.5" under Russian, "12abc", "1,000" with a
    // group separator, inf and nan are all rejected. Blanks around the text and an exponent are
    // accepted.
    const IntegerCase cases[] = {
        {&kRu, "2,5", i16, 2, 0},
        {&kRu, "2,6", i16, 3, 0},
        {&kRu, "3,5", i16, 4, 0},
        {&kRu, "07", i16, 7, 0},
        {&kRu, " 12 ", i16, 12, 0},
        {&kRu, "-32768", i16, -32768, 0},
        {&kRu, "32767", i16, 32767, 0},
        {&kRu, "32767,5", i16, 0, kErrOutOfRange},
        {&kRu, "40000", i16, 0, kErrOutOfRange},
        {&kRu, "40000", i32, 40000, 0},
        {&kRu, "2.5", i16, 0, kErrNotANumber},
        {&kRu, "abc", i16, 0, kErrNotANumber},
        {&kRu, "", i16, 0, kErrNotANumber},
        {&kRu, "12abc", i16, 0, kErrNotANumber},
        {&kEn, "2.5", i16, 2, 0},
        {&kEn, "2.6", i16, 3, 0},
        {&kEn, "07", i32, 7, 0},
        {&kEn, "2,5", i16, 0, kErrNotANumber},
        {&kEn, "1,000", i32, 0, kErrNotANumber},
        {&kEn, "1e3", i32, 1000, 0},
        {&kEn, "2147483647", i32, 2147483647, 0},
        {&kEn, "2147483648", i32, 0, kErrOutOfRange},
        {&kEn, "-2147483649", i32, 0, kErrOutOfRange},
        {&kEn, "inf", i32, 0, kErrNotANumber},
        {&kEn, "nan", i32, 0, kErrNotANumber},
    };
    for (const IntegerCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.locale->name().toStdString() + " \"" + c.text + "\"");
        if (c.error == 0) {
            EXPECT_EQ(ReadLocaleInteger(text, *c.locale, c.width, "Key"), c.expected);
            continue;
        }
        try {
            ReadLocaleInteger(text, *c.locale, c.width, "Seconds_KeepAttention");
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.error);
            const QString description = QString::fromStdString(e.description());
            EXPECT_TRUE(description.contains("Seconds_KeepAttention")) << e.description();
            // The description quotes the text exactly as given.
            EXPECT_TRUE(description.contains("\"" + text + "\"")) << e.description();
        }
    }
}

TEST(NumberRules, LocaleGammaRead) {
    // Results are floats, so "0,1" must give the float nearest 0.1.
    EXPECT_EQ(ReadLocaleSingle("0,5", kRu, "VideoGamma"), 0.5f);
    EXPECT_EQ(ReadLocaleSingle("2,25", kRu, "VideoGamma"), 2.25f);
    EXPECT_EQ(ReadLocaleSingle("0.5", kEn, "VideoGamma"), 0.5f);
    EXPECT_EQ(ReadLocaleSingle("1", kRu, "VideoGamma"), 1.0f);
    EXPECT_EQ(ReadLocaleSingle("1", kEn, "VideoGamma"), 1.0f);
    EXPECT_EQ(ReadLocaleSingle("0,1", kRu, "VideoGamma"), 0.1f);

    // "1e39" is past the largest float (about 3.4e38), so it is an out-of-range error rather than
    // an infinity.
    const struct {
        const QLocale* locale;
        const char* text;
        std::int32_t error;
    } bad[] = {{&kEn, "0,5", kErrNotANumber},
               {&kRu, "0.5", kErrNotANumber},
               {&kRu, "abc", kErrNotANumber},
               {&kRu, "", kErrNotANumber},
               {&kEn, "1e39", kErrOutOfRange}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.locale->name().toStdString() + " \"" + c.text + "\"");
        try {
            const float value = ReadLocaleSingle(c.text, *c.locale, "VideoGamma");
            ADD_FAILURE() << "read as " << value;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_NE(e.description().find("VideoGamma"), std::string::npos);
            EXPECT_NE(e.description().find(c.text), std::string::npos);
        }
    }
}

TEST(NumberRules, RoundedLeadingIntegerAndFlag) {
    // The leading read comes first, then half-even rounding, so 1.5 and 2.5 both give 2. A text
    // with no number gives 0, while a value too large for the width, or an infinity, throws.
    EXPECT_EQ(ReadRoundedLeadingInteger("1.5", IntWidth::Int16, "SoundType"), 2);
    EXPECT_EQ(ReadRoundedLeadingInteger("2.5", IntWidth::Int16, "SoundType"), 2);
    EXPECT_EQ(ReadRoundedLeadingInteger("abc", IntWidth::Int16, "SoundType"), 0);
    EXPECT_EQ(
        ReadRoundedLeadingInteger("&H404040", IntWidth::Int32, "backcolor", HexPrefix::Allowed),
        4210752);
    EXPECT_THROW(ReadRoundedLeadingInteger("40000", IntWidth::Int16, "SoundType"), AppError);
    EXPECT_THROW(ReadRoundedLeadingInteger("1e999", IntWidth::Int32, "SoundType"), AppError);

    // Any nonzero leading number is true, with no rounding (0.4 and -1 count), and text with no
    // number reads as 0, so it is false.
    EXPECT_TRUE(ReadFlag("1"));
    EXPECT_TRUE(ReadFlag("2"));
    EXPECT_TRUE(ReadFlag("0.4"));
    EXPECT_TRUE(ReadFlag("-1"));
    EXPECT_FALSE(ReadFlag("0"));
    EXPECT_FALSE(ReadFlag(""));
    EXPECT_FALSE(ReadFlag("yes"));
}

TEST(NumberRules, CanonicalTexts) {
    EXPECT_EQ(CanonicalIntegerText(7), "7");
    EXPECT_EQ(CanonicalIntegerText(0), "0");
    EXPECT_EQ(CanonicalIntegerText(-12), "-12");
    EXPECT_EQ(CanonicalIntegerText(1234567), "1234567");

    // Up to 15 significant digits: 1/3 gives fifteen threes, and 123456789012345678 rounds to
    // 123456789012346 followed by zeros, with no exponent. 1e-5 is written out in full. Negative
    // zero gives "0", and a widened 0.1f shows its float error.
    const struct {
        const QLocale* locale;
        double value;
        const char* text;
    } cases[] = {
        {&kRu, 0.5, "0,5"},
        {&kEn, 0.5, "0.5"},
        {&kRu, 10, "10"},
        {&kEn, 0.1, "0.1"},
        {&kRu, 2.25, "2,25"},
        {&kRu, 1.0 / 3, "0,333333333333333"},
        {&kEn, 2.0 / 3, "0.666666666666667"},
        {&kEn, 1234567.125, "1234567.125"},
        {&kEn, 123456789012345678.0, "123456789012346000"},
        {&kEn, 1e-5, "0.00001"},
        {&kEn, -2.5, "-2.5"},
        {&kEn, static_cast<double>(0.1f), "0.100000001490116"},
        {&kEn, 9.9999999999999999, "10"},
        {&kEn, 0.0, "0"},
        {&kEn, -0.0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanonicalFloatText(c.value, *c.locale), QString::fromUtf8(c.text))
            << c.locale->name().toStdString() << " " << c.text;
    }
}

TEST(NumberRules, CanonicalFloatTextReadsBackUnderItsLocale) {
    // For these values, 15 digits are enough to read back exactly under both locales.
    for (const QLocale* locale : {&kRu, &kEn}) {
        for (double value : {0.1, 0.5, 1.0, 2.2, 7.75, 10.0, -3.125}) {
            const QString text = CanonicalFloatText(value, *locale);
            const std::optional<double> back = ParseLocaleNumber(text, *locale);
            ASSERT_TRUE(back.has_value()) << text.toStdString();
            EXPECT_EQ(*back, value) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace tarnwick
