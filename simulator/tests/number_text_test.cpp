// The results' number text against the standard library's "%.9g" text of
// the same double: edge values by name, then sweeps of many doubles.
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

std::string standard(double v)
{
    char buf[64];
    return std::string(buf,
                       std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9).ptr);
}

std::string ours(double v)
{
    char buf[NUMBER_TEXT_MAX];
    return std::string(buf, number_text(buf, v));
}

// Counts the values whose texts differ and shows the first few.
struct Differences {
    int count = 0;
    std::string shown;
    void check(double v)
    {
        const std::string want = standard(v), got = ours(v);
        if (got == want)
            return;
        if (++count <= 5) {
            char exact[40];
            std::snprintf(exact, sizeof exact, "%.17g", v);
            shown += std::string("\n  ") + exact + ": \"" + got + "\", not \"" + want + "\"";
        }
    }
};

struct Edge {
    double value;
    const char *text;
};

TEST(NumberText, EdgeValues)
{
    const Edge cases[] = {
        // clang-format off
        {0.0,                  "0"},
        {-0.0,                 "-0"},
        {1,                    "1"},
        {-2.5,                 "-2.5"},
        {0.1,                  "0.1"},
        {0.0001,               "0.0001"},              // the last plain one below 1
        {0.00001,              "1e-05"},
        {123456789,            "123456789"},           // the last plain one above 1
        {999999999.5,          "1e+09"},               // rounded up to the next power
        {1234567891,           "1.23456789e+09"},
        {0.99999999949999,     "0.999999999"},
        {0.99999999951,        "1"},
        {1234567.125,          "1234567.12"},          // an exact tie goes to the even digit
        {1234567.375,          "1234567.38"},
        {12345678950,          "1.2345679e+10"},
        {1e-19,                "1e-19"},
        {1.5e-20,              "1.5e-20"},
        {1e100,                "1e+100"},
        {-1.7976931348623157e308, "-1.79769313e+308"},
        {5e-324,               "4.94065646e-324"},
        {2.2250738585072014e-308, "2.22507386e-308"},
        // clang-format on
    };
    for (const Edge &c : cases) {
        EXPECT_EQ(standard(c.value), c.text) << "the table's own text of " << c.value;
        EXPECT_EQ(ours(c.value), c.text) << "for " << c.value;
    }
}

TEST(NumberText, ManyDoublesAsTheStandardLibraryWritesThem)
{
    std::mt19937_64 random(20261201);
    Differences bits, ordinary, ties, powers;
    for (int i = 0; i < 2000000; i++)
        bits.check(std::bit_cast<double>(random()));
    std::normal_distribution<double> normal(0, 1);
    for (int i = 0; i < 2000000; i++)
        ordinary.check(normal(random) * std::exp(6 * normal(random)));
    // exact values with a tenth digit that is the last: halfway between two texts
    for (int i = 0; i < 500000; i++) {
        const int64_t k = (int64_t)(random() % 10000000000);
        ties.check(std::ldexp((double)k, -(int)(random() % 12)));
        ties.check((double)(k * 10 + 5));
    }
    for (int e = -22; e <= 22; e++) {
        const double p = std::pow(10.0, e);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 9.9999999949 * p,
                         9.9999999951 * p, -p})
            powers.check(v);
    }
    EXPECT_EQ(bits.count, 0) << "random bit patterns:" << bits.shown;
    EXPECT_EQ(ordinary.count, 0) << "values of every size:" << ordinary.shown;
    EXPECT_EQ(ties.count, 0) << "ties:" << ties.shown;
    EXPECT_EQ(powers.count, 0) << "near powers of ten:" << powers.shown;
}

} // namespace
