// The shared decimal conversion: the data files' grammar, not the C library's.
#include "decimal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace
{

struct Case {
    std::string text;
    double value;
};

// Graph passes texts of up to 255 characters: room for long runs of zeros
const std::string zeros(250, '0');

// clang-format off
const Case cases[] = {
    {"0.65", 0.65},
    {"1.2e-3", 1.2e-3},
    {"-1.5E+02", -150.0},
    {"+.5", 0.5},
    {"5.", 5.0},
    {"1e2", 100.0},
    {"1-2", 1.0},
    {"1e", 1.0},
    {"1e+", 1.0},
    {"1.e5", 1e5},
    {"12e-x", 12.0},
    {"3E2,", 300.0},
    {"0.5.5", 0.5},
    {"1e5e5", 1e5},
    {"2.5x", 2.5},
    {"", 0.0},
    {"x,y", 0.0},
    {"-", 0.0},
    {".", 0.0},
    {"inf", 0.0},
    {"nan", 0.0},
    {"infinity", 0.0},
    {"0x10", 0.0},
    {"0x1p3", 0.0},
    {"007", 7.0},
    {"1e-400", 0.0},
    {"0.000e999", 0.0},
    {"-0", -0.0},
    {"123456789012345678901234567890", 1.2345678901234568e29},
    {zeros + "1e-5", 1e-5},
    {"0." + zeros + "1e5", 1e-246},
    {"-0." + zeros + "15e+2", -1.5e-249},
};
// clang-format on

TEST(DecimalPrefix, ReadsTheDataFileGrammar)
{
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(decimal_prefix(c.text), c.value) << "text \"" << c.text << "\"";
}

TEST(DecimalPrefix, OutOfRangeBecomesInfinityOrZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(decimal_prefix("1e999"), inf);
    EXPECT_EQ(decimal_prefix("-1e999"), -inf);
    EXPECT_EQ(decimal_prefix("0.0001e320"), inf);
    EXPECT_EQ(decimal_prefix("1e-999"), 0.0);
    EXPECT_EQ(decimal_prefix("100000e-330"), 0.0);
    EXPECT_EQ(decimal_prefix("0." + zeros + "1e560"), inf) << "250 zeros, then 1e560";
    EXPECT_EQ(decimal_prefix(zeros + "1e-330"), 0.0) << "250 zeros, then 1e-330";
    EXPECT_TRUE(std::signbit(decimal_prefix("-1e-999")));
}

TEST(DecimalPrefix, IgnoresTheProcessLocale)
{
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    bool comma_locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ||
                        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") ||
                        std::setlocale(LC_NUMERIC, "ro_RO.UTF-8");
    if (!comma_locale)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_DOUBLE_EQ(decimal_prefix("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(decimal_prefix("1,5"), 1.0);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
