// Decimal number prefix reader shared by both programs' data-file readers.
// The C library's atof/strtod follow the process locale and also accept
// inf, nan and hexadecimal forms; the data files use none of that.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// Reads the longest prefix of s of the form
//   [+-] digits [. digits] [(e|E) [+-] digits]
// (at least one digit in the mantissa, before or after the point) and
// returns its value; a text without such a prefix reads as 0. The decimal
// point is always '.'. Values beyond double range become +-infinity, values
// below the smallest subnormal become +-0. No white space is skipped.
double decimal_prefix(std::string_view s);

// 1e0 .. 1e22, each a double exactly
extern const double decimal_powers[23];

inline bool decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The eight bytes at p as the first byte the lowest, so their digits come in
// the order written whatever the machine's byte order.
inline uint64_t decimal_load8(const char *p)
{
    uint64_t w;
    memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

// Whether the eight bytes of w are all digits, and their value.
inline bool decimal_eight_digits(uint64_t w)
{
    return ((w & 0xF0F0F0F0F0F0F0F0u) | (((w + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
           0x3333333333333333u;
}

inline uint64_t decimal_eight_value(uint64_t w)
{
    w -= 0x3030303030303030u;
    w = w * 10 + (w >> 8); /* pairs of digits */
    return ((w & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
            ((w >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
           32;
}

// An unsigned number text at p in the form "%.8e" prints (d.dddddddde+dd),
// the form of every value the simulator writes, read in one go when its
// power of ten is within 1e-22 .. 1e22: nine digits and such a power are
// doubles exactly, so one multiplication or division rounds the exact value
// as from_chars does. Inline, for the reader of large files calls it for
// each of its numbers. False for any other text.
inline bool decimal_e8(const char *p, const char *end, double *value, const char **stop)
{
    if (end - p < 14 || !decimal_digit(p[0]) || p[1] != '.' || (p[10] | 0x20) != 'e' ||
        (p[11] != '+' && p[11] != '-') || !decimal_digit(p[12]) || !decimal_digit(p[13]) ||
        (end - p > 14 && decimal_digit(p[14])) || !decimal_eight_digits(decimal_load8(p + 2)))
        return false;
    const int e = (p[12] - '0') * 10 + (p[13] - '0');
    const int exp = (p[11] == '-' ? -e : e) - 8;
    if (exp < -22 || exp > 22)
        return false;
    const double m =
        (double)((uint64_t)(p[0] - '0') * 100000000 + decimal_eight_value(decimal_load8(p + 2)));
    *value = exp >= 0 ? m * decimal_powers[exp] : m / decimal_powers[-exp];
    *stop = p + 14;
    return true;
}

// The general form of that reading, for an unsigned text that begins with
// a digit: at most 19 digits, a power of ten within 1e-22 .. 1e22.
bool decimal_exact(const char *p, const char *end, double *value, const char **stop);

// The same reading, for the texts it does without the general conversion
// (at most 19 digits, a power of ten within 1e-22 .. 1e22: most numbers of
// a data file): the value of the prefix of [p, end) and where that prefix
// ends. False for any other text, which decimal_prefix reads.
inline bool decimal_short(const char *p, const char *end, double *value, const char **stop)
{
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-'))
        p++;
    if (p == end || !decimal_digit(*p) ||
        !(decimal_e8(p, end, value, stop) || decimal_exact(p, end, value, stop)))
        return false;
    *value = negative ? -*value : *value;
    return true;
}
