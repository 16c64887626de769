#include "files/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <bit>

#include <fmt/format.h>

namespace Kelmora::Services {
namespace {

constexpr char Pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t Powers[20] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull,
                                 10000000000000000ull,
                                 100000000000000000ull,
                                 1000000000000000000ull,
                                 10000000000000000000ull};

int DigitCount(uint64_t v) {
    // log10(2) ~ 1233 / 4096: a guess from the bit width, one short at most.
    const int guess = ((64 - __builtin_clzll(v | 1)) * 1233) >> 12;
    return v == 0 ? 1 : guess + (guess < 20 && v >= Powers[guess] ? 1 : 0);
}

// The 8 digits of v < 10^8 at p, leading zeros included.
inline void PutEight(char* p, uint32_t v) {
    const uint32_t hi = v / 10000, lo = v % 10000;
    std::memcpy(p, Pairs + 2 * (hi / 100), 2);
    std::memcpy(p + 2, Pairs + 2 * (hi % 100), 2);
    std::memcpy(p + 4, Pairs + 2 * (lo / 100), 2);
    std::memcpy(p + 6, Pairs + 2 * (lo % 100), 2);
}

// The 8 digits of v < 10^8 as ASCII bytes in memory order.
inline uint64_t EightDigits(uint32_t v) { return NumberTextDetail::EightDigitValues(v) | 0x3030303030303030ull; }

// The n decimal digits of v at p (v has exactly n digits).
void PutDigits(char* p, uint64_t v, int n) {
    char* q = p + n;
    while (n >= 8) {
        q -= 8;
        PutEight(q, static_cast<uint32_t>(v % 100000000));
        v /= 100000000;
        n -= 8;
    }
    auto w = static_cast<uint32_t>(v);
    while (n >= 2) {
        q -= 2;
        std::memcpy(q, Pairs + 2 * (w % 100), 2);
        w /= 100;
        n -= 2;
    }
    if (n == 1) *--q = static_cast<char>('0' + w);
}

}  // namespace

char* WriteShortestDouble(char* p, double value) {
    // Zero, NaN and the infinities take the library's path: rare, and their
    // texts are the library's own.
    if (!std::isfinite(value) || value == 0) return std::to_chars(p, p + ShortestDoubleMax, value).ptr;
    if (std::signbit(value)) {
        *p++ = '-';
        value = -value;
    }
    // The shortest digits that read back to the value, the nearest of them on a
    // choice, ties to even: significand * 10^exponent.
    const auto decimal = fmt::detail::dragonbox::to_decimal(value);
    const uint64_t digits = decimal.significand;
    const int n = DigitCount(digits), e = decimal.exponent;
    // The decimal point sits `point` digits in: 1.5 is digits 15, point 1.
    const int point = n + e;
    // Exponent form: d[.ddd]e±XX (at least two exponent digits).
    const int exp10 = point - 1;
    const int expDigits = std::abs(exp10) >= 100 ? 3 : 2;
    const int scientific = n + (n > 1 ? 1 : 0) + 2 + expDigits;
    // Fixed form: digits and zeros, a point only when there are decimals.
    const int fixed = point >= n ? point : point > 0 ? n + 1 : 2 - point + n;
    if (fixed <= scientific) {
        if (point > n && value >= 0x1p53) {
            // A whole number past 2^53 is written with all its digits, not the shortest ones padded.
            return std::to_chars(p, p + ShortestDoubleMax, value).ptr;
        }
        if (point >= n) {
            PutDigits(p, digits, n);
            std::memset(p + n, '0', static_cast<size_t>(point - n));
            return p + point;
        }
        if (std::endian::native == std::endian::little && point > 0 && point <= 8) {
            // The common case, digits on both sides of a short integer part,
            // built in registers and stored in three overlapping pieces (a
            // store that later loads read back in parts would stall): the 17
            // digits zero-padded are `top` and the 16 bytes of x; the
            // fraction is x's tail, the integer part the `point` bytes before.
            const uint64_t top = digits / 10000000000000000ull, rest = digits % 10000000000000000ull;
            const unsigned __int128 x =
                static_cast<unsigned __int128>(EightDigits(static_cast<uint32_t>(rest / 100000000))) |
                (static_cast<unsigned __int128>(EightDigits(static_cast<uint32_t>(rest % 100000000))) << 64);
            const int fraction = n - point, zeros = 17 - n;
            const uint64_t whole = zeros > 0 ? static_cast<uint64_t>(x >> (8 * (zeros - 1)))
                                             : (static_cast<uint64_t>('0' + top) | (static_cast<uint64_t>(x) << 8));
            const unsigned __int128 tail = x >> (8 * (16 - fraction));
            const uint64_t t0 = static_cast<uint64_t>(tail), t1 = static_cast<uint64_t>(tail >> 64);
            std::memcpy(p, &whole, 8);
            p[point] = '.';
            std::memcpy(p + point + 1, &t0, 8);
            std::memcpy(p + point + 9, &t1, 8);
            return p + n + 1;
        }
        if (point > 0) {
            // Digits written one place to the right, then the integer part moved back over the gap.
            PutDigits(p + 1, digits, n);
            std::memmove(p, p + 1, static_cast<size_t>(point));
            p[point] = '.';
            return p + n + 1;
        }
        p[0] = '0';
        p[1] = '.';
        std::memset(p + 2, '0', static_cast<size_t>(-point));
        PutDigits(p + 2 - point, digits, n);
        return p + 2 - point + n;
    }
    PutDigits(p + 1, digits, n);
    p[0] = p[1];
    if (n > 1) {
        p[1] = '.';
        p += n + 1;
    } else {
        p += 1;
    }
    *p++ = 'e';
    *p++ = exp10 < 0 ? '-' : '+';
    const int x = std::abs(exp10);
    if (x >= 100) {
        *p++ = static_cast<char>('0' + x / 100);
        std::memcpy(p, Pairs + 2 * (x % 100), 2);
    } else {
        std::memcpy(p, Pairs + 2 * x, 2);
    }
    return p + 2;
}

}  // namespace Kelmora::Services
