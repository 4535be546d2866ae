// Locale-independent decimal prefix conversion on std::from_chars.
#include "decimal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

const double decimal_powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Rough decimal exponent of a well-formed unsigned number text, enough to
// tell an overflowing value (far above 0) from an underflowing one.
static long decimal_magnitude(std::string_view t)
{
    size_t i = 0;
    long int_digits = 0; // significant digits before the point
    while (i < t.size() && decimal_digit(t[i])) {
        if (int_digits > 0 || t[i] != '0')
            ++int_digits;
        ++i;
    }
    long magnitude = int_digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        long zeros = 0;
        while (i < t.size() && t[i] == '0')
            ++i, ++zeros;
        if (int_digits == 0)
            magnitude = -zeros;
        while (i < t.size() && decimal_digit(t[i]))
            ++i;
    }
    long exp = 0;
    bool neg = false;
    if (i < t.size()) { // the exponent part
        ++i;
        if (t[i] == '+' || t[i] == '-')
            neg = t[i++] == '-';
        for (; i < t.size() && exp < 1000000; ++i)
            exp = exp * 10 + (t[i] - '0');
    }
    return magnitude + (neg ? -exp : exp);
}

// The value of a number text too large or too small for a double
static double out_of_range(std::string_view t)
{
    return decimal_magnitude(t) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The value of an unsigned number text [p, end) that begins with a digit,
// and where its number ends, when its digits make an integer m of at most
// 2^53 and its power of ten is within 1e-22 .. 1e22: both are doubles
// exactly, so m * 10^e or m / 10^-e is one rounding of the exact value, the
// nearest double as from_chars gives it. Most numbers of a data file
// ("%.8e" and the like) are such; false for any other, which from_chars
// reads.
bool decimal_exact(const char *p, const char *end, double *value, const char **stop)
{
    uint64_t m = 0;
    int digits = 0, scale = 0; /* scale: digits after the point */
    for (; p < end && decimal_digit(*p); p++, digits++)
        m = m * 10 + (uint64_t)(*p - '0');
    if (p < end && *p == '.') {
        const char *const from = ++p;
        for (; end - p >= 8 && decimal_eight_digits(decimal_load8(p)); p += 8)
            m = m * 100000000 + decimal_eight_value(decimal_load8(p));
        for (; p < end && decimal_digit(*p); p++)
            m = m * 10 + (uint64_t)(*p - '0');
        scale = (int)(p - from);
        digits += scale;
    }
    if (digits > 19 || m > (uint64_t)1 << 53)
        return false;
    int exp = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        bool neg = false;
        if (q < end && (*q == '+' || *q == '-'))
            neg = *q++ == '-';
        if (q < end && decimal_digit(*q)) {
            int n = 0;
            for (; q < end && decimal_digit(*q); q++)
                if (++n > 3)
                    return false;
                else
                    exp = exp * 10 + (*q - '0');
            exp = neg ? -exp : exp;
            p = q;
        }
    }
    exp -= scale;
    if (exp < -22 || exp > 22)
        return false;
    *value = exp >= 0 ? (double)m * decimal_powers[exp] : (double)m / decimal_powers[-exp];
    *stop = p;
    return true;
}

double decimal_prefix(std::string_view s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    size_t start = i;
    double value = 0.0;
    // A number that begins with a digit is the grammar from_chars reads
    // itself (never hexadecimal, inf or nan there): one pass in place of
    // checking the prefix first.
    if (i < s.size() && decimal_digit(s[i])) {
        const char *stop;
        if (decimal_e8(s.data() + start, s.data() + s.size(), &value, &stop) ||
            decimal_exact(s.data() + start, s.data() + s.size(), &value, &stop))
            return negative ? -value : value;
        auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value,
                                         std::chars_format::general);
        if (ec == std::errc::result_out_of_range)
            value = out_of_range(s.substr(start, (size_t)(ptr - s.data()) - start));
        return negative ? -value : value;
    }
    size_t digits = 0;
    while (i < s.size() && decimal_digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && decimal_digit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && decimal_digit(s[j])) {
            while (j < s.size() && decimal_digit(s[j]))
                ++j;
            end = j;
        }
    }

    // The prefix was checked above; from_chars gets no sign, and a number
    // it cannot represent comes back as result_out_of_range.
    auto [ptr, ec] =
        std::from_chars(s.data() + start, s.data() + end, value, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range)
        value = out_of_range(s.substr(start, end - start));
    return negative ? -value : value;
}
