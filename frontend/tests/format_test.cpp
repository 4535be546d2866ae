// Exponent format of the readout, in a '.' and a ',' locale.
#include "forms/FloatFormat.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace
{

struct FormatCase {
    double Value;
    const char *Point, *Comma;
};

const FormatCase FormatCases[] = {
    {1500, "1.500E+3", "1,500E+3"},
    {-0.25, "-2.500E-1", "-2,500E-1"},
    {0, "0.000E+0", "0,000E+0"},
    {1, "1.000E+0", "1,000E+0"},
    {123456, "1.235E+5", "1,235E+5"}, // rounded to 4 digits
    {9.9996, "1.000E+1", "1,000E+1"}, // rounding carries into the exponent
    {1.5e-300, "1.500E-300", "1,500E-300"},
    {-1e31, "-1.000E+31", "-1,000E+31"},
    {std::numeric_limits<double>::infinity(), "INF", "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
};

class LocaleGuard
{
  public:
    explicit LocaleGuard(const QLocale &L)
    {
        QLocale::setDefault(L);
    }
    ~LocaleGuard()
    {
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST(FloatFormat, FourDigitsWithTheLocaleSeparator)
{
    for (const FormatCase &Case : FormatCases) {
        {
            LocaleGuard Guard(QLocale(QLocale::English, QLocale::UnitedStates));
            EXPECT_EQ(FloatToStrExponent(Case.Value, 4, 0).toStdString(), Case.Point)
                << "value " << Case.Value << " with '.'";
        }
        {
            LocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
            EXPECT_EQ(FloatToStrExponent(Case.Value, 4, 0).toStdString(), Case.Comma)
                << "value " << Case.Value << " with ','";
        }
    }
}

TEST(FloatFormat, MinimumExponentDigits)
{
    LocaleGuard Guard(QLocale::c());
    EXPECT_EQ(FloatToStrExponent(1500, 4, 3), "1.500E+003");
    EXPECT_EQ(FloatToStrExponent(1500, 2, 0), "1.5E+3");
}
