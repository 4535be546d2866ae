// Decimal number prefix reader shared by both programs' data-file readers.
// The C library's atof/strtod follow the process locale and also accept
// inf, nan and hexadecimal forms; the data files use none of that.
#pragma once

#include <string_view>

// Reads the longest prefix of s of the form
//   [+-] digits [. digits] [(e|E) [+-] digits]
// (at least one digit in the mantissa, before or after the point) and
// returns its value; a text without such a prefix reads as 0. The decimal
// point is always '.'. Values beyond double range become +-infinity, values
// below the smallest subnormal become +-0. No white space is skipped.
double decimal_prefix(std::string_view s);
