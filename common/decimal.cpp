// Locale-independent decimal prefix conversion on std::from_chars.
#include "decimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Rough decimal exponent of a well-formed unsigned number text, enough to
// tell an overflowing value (far above 0) from an underflowing one.
static long decimal_magnitude(std::string_view t)
{
    size_t i = 0;
    long int_digits = 0; // significant digits before the point
    while (i < t.size() && is_digit(t[i])) {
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
        while (i < t.size() && is_digit(t[i]))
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
    if (i < s.size() && is_digit(s[i])) {
        auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value,
                                         std::chars_format::general);
        if (ec == std::errc::result_out_of_range)
            value = out_of_range(s.substr(start, (size_t)(ptr - s.data()) - start));
        return negative ? -value : value;
    }
    size_t digits = 0;
    while (i < s.size() && is_digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && is_digit(s[j])) {
            while (j < s.size() && is_digit(s[j]))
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
