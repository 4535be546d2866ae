// The shared decimal conversion: the data files' grammar, not the C library's.
#include "decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// from_chars on the number itself, sign apart, as the reference of every
// value: bit for bit, so a rounding off by one unit shows
std::string bits_differ(const std::string &text)
{
    const bool negative = text[0] == '-';
    const size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    double want = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), want);
    want = negative ? -want : want;
    const double got = decimal_prefix(text);
    char line[160];
    if (std::memcmp(&got, &want, sizeof got) != 0) {
        snprintf(line, sizeof line, "\"%s\": %.17g, from_chars %.17g", text.c_str(), got, want);
        return line;
    }
    // As the reader of large files meets it: a separator after the number,
    // where the short path must stop.
    const std::string in_line = text + ",";
    const char *stop = nullptr;
    double short_value = 0;
    if (decimal_short(in_line.data(), in_line.data() + in_line.size(), &short_value, &stop) &&
        (stop != in_line.data() + text.size() ||
         std::memcmp(&short_value, &want, sizeof want) != 0)) {
        snprintf(line, sizeof line, "\"%s,\": %.17g ending at %td, from_chars %.17g", text.c_str(),
                 short_value, stop - in_line.data(), want);
        return line;
    }
    return "";
}

// The numbers a data file holds most, read without from_chars when their
// digits and power of ten allow an exact one-step result; at and just past
// each edge of that (19 and 20 digits, 2^53 and one above, powers 1e22 and
// 1e23, exponents of three and four digits) and on random values printed
// as the simulator and others print them.
TEST(DecimalPrefix, RoundsAsFromCharsAtTheEdgesOfTheShortPath)
{
    std::vector<std::string> texts = {
        "9007199254740992",
        "9007199254740993",
        "9007199254740991e-22",
        "9007199254740993e-22",
        "1234567890123456789",
        "12345678901234567890",
        "0.1234567890123456789",
        "1.2345678901234567890",
        "1e22",
        "1e23",
        "1e-22",
        "1e-23",
        "123e20",
        "123e-25",
        "4.35e-308",
        "1.7976931348623157e308",
        "1e0005",
        "1e005",
        "0.000e999",
        "5e-324",
        "0.30000000000000004",
        "8.98846567431158e307",
        "2.2250738585072014e-308",
        "-0.0e5",
        "1.e-3",
        "7.E+2",
        "00000000000000000001e-22",
        "9.99999999e+30",
        "9.99999999e+31",
        "1.00000001e-14",
        "1.00000001e-15",
        "-7.00000000E-05",
        "1.23456789e+123",
    };
    std::mt19937_64 rng(28);
    const char *const formats[] = {"%.8e", "%.17g", "%.3f", "%.0f", "%.15e", "%g"};
    for (int k = 0; k < 20000; k++) {
        uint64_t raw = rng();
        double v;
        if (k % 2 == 0) {
            std::memcpy(&v, &raw, sizeof v); /* any double at all */
            if (!std::isfinite(v))
                continue;
        } else {
            v = std::ldexp((double)(raw >> 11), (int)(rng() % 120) - 100); /* ordinary sizes */
        }
        char text[400];
        snprintf(text, sizeof text, formats[k % 6], v);
        texts.push_back(text);
    }
    for (const std::string &t : texts)
        EXPECT_EQ(bits_differ(t), "");
}

// The short path tells where its number ends: the end of the prefix that
// decimal_prefix reads, and the same value; a text it leaves to the general
// conversion says so.
TEST(DecimalPrefix, ShortPathEndsWhereThePrefixEnds)
{
    const struct {
        std::string text;
        size_t prefix; /* bytes of the number; npos: not for the short path */
    } cases[] = {
        {"1.5e3,7", 5},
        {"-2.50000000e-01\r\n", 15},
        {"1.23456789e+05.5,", 14},
        {"1.23456789e-005,", 15},
        {"1.2345678ae+05,", 9},
        {"1.23456789e-15,", std::string::npos},
        {"1e+,", 1},
        {"1e", 1},
        {"2.5x", 3},
        {"1.e5 ", 4},
        {"-0", 2},
        {"+7,", 2},
        {"12345678.12345678,", 17},
        {"0.5.5", 3},
        {"1e22", 4},
        {"1e5e5", 3},
        {"", std::string::npos},
        {".5", std::string::npos},
        {"-x", std::string::npos},
        {"1e23", std::string::npos},
        {"12345678901234567890", std::string::npos},
        {"1e0005", std::string::npos},
    };
    for (const auto &c : cases) {
        double value = 0;
        const char *stop = nullptr;
        const char *const p = c.text.data();
        const bool taken = decimal_short(p, p + c.text.size(), &value, &stop);
        EXPECT_EQ(taken, c.prefix != std::string::npos) << "text \"" << c.text << "\"";
        if (!taken || c.prefix == std::string::npos)
            continue;
        EXPECT_EQ((size_t)(stop - p), c.prefix) << "text \"" << c.text << "\"";
        const double want = decimal_prefix(c.text);
        EXPECT_EQ(std::memcmp(&value, &want, sizeof value), 0)
            << "text \"" << c.text << "\": " << value << " against " << want;
    }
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
