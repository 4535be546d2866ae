// Floating-point value to text in exponent format, with the decimal separator
// of the user's locale.
#pragma once

#include <QString>

// Precision significant digits (rounded), the letter E, the exponent's sign
// and at least Digits exponent digits (at least one): with Precision 4 and
// Digits 0, 1500 gives 1.500E+3, or 1,500E+3 where the separator is ','.
QString FloatToStrExponent(double Value, int Precision, int Digits);
