// Nine significant digits of a double, correctly rounded (to even at an
// exact tie), in the "%.9g" layout. The digits come exactly from the
// double's own bits in 128-bit integers: v = m 2^q scaled by 10^k with
// 0 <= k <= 27 keeps m 5^k within 116 bits. Values outside that range
// (below 1e-19 or from 1e9 on), zeros and subnormals go to to_chars, which
// is exact too and only slower.
#include "number_text.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace
{

constexpr int MAX_SCALE = 27; // 5^27 < 2^63
constexpr int LOWEST = 8 - MAX_SCALE;
constexpr uint64_t SIGN = uint64_t(1) << 63;

constexpr auto powers_of_five = [] {
    struct {
        uint64_t p[MAX_SCALE + 1];
    } t{};
    t.p[0] = 1;
    for (int k = 1; k <= MAX_SCALE; k++)
        t.p[k] = t.p[k - 1] * 5;
    return t;
}();

// 10^LOWEST to 10^9, each the double nearest to it
constexpr auto powers_of_ten = [] {
    struct {
        double p[9 - LOWEST + 1];
    } t{};
    for (int e = LOWEST; e <= 9; e++) {
        double p = 1;
        for (int i = 0; i < (e < 0 ? -e : e); i++)
            p *= 10; // exact up to 10^22
        t.p[e - LOWEST] = e < 0 ? 1 / p : p;
    }
    return t;
}();

char *slow(char *out, double v)
{
    return std::to_chars(out, out + NUMBER_TEXT_MAX, v, std::chars_format::general, 9).ptr;
}

constexpr char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The nine digits d (100000000 <= d < 1000000000) of a value d 10^(exp - 8).
char *layout(char *out, uint32_t d, int exp)
{
    char digits[9];
    uint32_t high = d / 10000, low = d % 10000;
    digits[0] = (char)('0' + high / 10000);
    std::memcpy(digits + 1, pairs + 2 * (high / 100 % 100), 2);
    std::memcpy(digits + 3, pairs + 2 * (high % 100), 2);
    std::memcpy(digits + 5, pairs + 2 * (low / 100), 2);
    std::memcpy(digits + 7, pairs + 2 * (low % 100), 2);
    int kept = 9;
    while (kept > 1 && digits[kept - 1] == '0')
        kept--;
    if (exp >= -4 && exp < 9) {
        if (exp < 0) {
            *out++ = '0';
            *out++ = '.';
            for (int i = -1; i > exp; i--)
                *out++ = '0';
            for (int i = 0; i < kept; i++)
                *out++ = digits[i];
            return out;
        }
        for (int i = 0; i <= exp; i++)
            *out++ = digits[i];
        if (kept > exp + 1) {
            *out++ = '.';
            for (int i = exp + 1; i < kept; i++)
                *out++ = digits[i];
        }
        return out;
    }
    *out++ = digits[0];
    if (kept > 1) {
        *out++ = '.';
        for (int i = 1; i < kept; i++)
            *out++ = digits[i];
    }
    *out++ = 'e';
    *out++ = exp < 0 ? '-' : '+';
    unsigned e = (unsigned)(exp < 0 ? -exp : exp);
    if (e >= 100)
        *out++ = (char)('0' + e / 100);
    *out++ = (char)('0' + e / 10 % 10);
    *out++ = (char)('0' + e % 10);
    return out;
}

} // namespace

char *number_text(char *out, double v)
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const int biased = (int)(bits >> 52 & 0x7ff);
    if (biased == 0 || biased == 0x7ff)
        return slow(out, v);
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52;
    const int q = biased - 1075; // v = m 2^q, 2^(q + 52) <= |v| < 2^(q + 53)
    // floor(log10 |v|) is this or one more
    int exp = ((q + 52) * 78913) >> 18;
    if (exp < LOWEST || exp > 8)
        return slow(out, v);
    exp += (bits & ~SIGN) >= std::bit_cast<uint64_t>(powers_of_ten.p[exp + 1 - LOWEST]);
    for (int tries = 0; tries < 2; tries++) {
        const int k = 8 - exp;
        if (k < 0 || k > MAX_SCALE)
            break;
        const unsigned __int128 scaled = (unsigned __int128)m * powers_of_five.p[k];
        const int shift = -(q + k);     // |v| 10^k = scaled / 2^shift
        if (shift <= 0 || shift >= 127) // only where the estimate of exp is far off
            break;
        const unsigned __int128 rest = scaled & (((unsigned __int128)1 << shift) - 1);
        const unsigned __int128 half = (unsigned __int128)1 << (shift - 1);
        uint64_t d = (uint64_t)(scaled >> shift);
        d += rest > half || (rest == half && (d & 1));
        // a value just below a power of ten, or rounded up to it
        if (d >= 1000000000)
            exp++;
        else if (d < 100000000)
            exp--;
        else {
            if (bits & SIGN)
                *out++ = '-';
            return layout(out, (uint32_t)d, exp);
        }
    }
    return slow(out, v);
}
