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

// The same reading, for the texts it does without the general conversion
// (at most 19 digits, a power of ten within 1e-22 .. 1e22: most numbers of
// a data file): the value of the prefix of [p, end) and where that prefix
// ends. False for any other text, which decimal_prefix reads.
bool decimal_short(const char *p, const char *end, double *value, const char **stop);
