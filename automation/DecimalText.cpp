#include "automation/DecimalText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using Wide = unsigned __int128;

constexpr uint64_t kPow10[20] = {1ull,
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

// 10^0 … 10^38, the powers a 128-bit word holds.
struct WidePowers {
    Wide v[39];
    constexpr WidePowers() : v() {
        Wide p = 1;
        for (Wide& x : v) {
            x = p;
            p *= 10;
        }
    }
};
constexpr WidePowers kWidePow10;

// 10^-30 … 10^22 as doubles (exact from 10^0 on): kPowersOfTen[30 + k] is 10^k.
constexpr double kPowersOfTen[53] = {
    1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17,
    1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,
    1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,
    1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int BitLength(Wide x) {
    const uint64_t high = uint64_t(x >> 64);
    if (high != 0) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(uint64_t(x));
}

// |value| = m · 2^e with m odd (or 0).
struct BinaryValue {
    uint64_t m;
    int e;
    bool negative;
    bool finite;
};

inline __attribute__((always_inline)) BinaryValue Decompose(double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int exponent = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    BinaryValue b{};
    b.negative = (bits >> 63) != 0;
    b.finite = exponent != 0x7FF;
    if (exponent == 0) {
        b.m = fraction;
        b.e = -1074;
    } else {
        b.m = fraction | (uint64_t(1) << 52);
        b.e = exponent - 1075;
    }
    if (b.m != 0) {
        const int zeros = std::countr_zero(b.m);
        b.m >>= zeros;
        b.e += zeros;
    }
    return b;
}

// m · 2^e · 10^p rounded to the nearest whole number, ties to even, computed exactly as one
// fraction of 128-bit words; false when the fraction or the result does not fit them.
__attribute__((noinline)) bool ScaledRoundedByDivision(uint64_t m, int e, int p, uint64_t* result) {
    if (m == 0) {
        *result = 0;
        return true;
    }
    if (p > 38 || p < -38) return false;
    Wide numerator = m;
    Wide denominator = 1;
    if (p > 0) {
        if (p <= 19) {
            numerator = Wide(m) * kPow10[p];
        } else {
            if (BitLength(m) + BitLength(kWidePow10.v[p]) > 128) return false;
            numerator = Wide(m) * kWidePow10.v[p];
        }
    } else if (p < 0) {
        denominator = kWidePow10.v[-p];
    }
    Wide quotient;
    if (e >= 0) {
        if (BitLength(numerator) + e > 127) return false;
        numerator <<= e;
        if (denominator == 1) {
            quotient = numerator;
        } else {
            quotient = numerator / denominator;
            const Wide rest = numerator - quotient * denominator;
            const Wide other = denominator - rest;
            if (rest > other || (rest == other && (quotient & 1))) ++quotient;
        }
    } else {
        const int s = -e;
        if (denominator == 1) {
            if (s >= 128) {
                // Below one half: the numerator stays under 2^127.
                if (BitLength(numerator) > 127) return false;
                *result = 0;
                return true;
            }
            quotient = numerator >> s;
            const Wide rest = numerator - (quotient << s);
            const Wide half = Wide(1) << (s - 1);
            if (rest > half || (rest == half && (quotient & 1))) ++quotient;
        } else {
            if (BitLength(denominator) + s > 127) return false;
            denominator <<= s;
            quotient = numerator / denominator;
            const Wide rest = numerator - quotient * denominator;
            const Wide other = denominator - rest;
            if (rest > other || (rest == other && (quotient & 1))) ++quotient;
        }
    }
    if ((quotient >> 64) != 0) return false;
    *result = uint64_t(quotient);
    return true;
}

// The same for the usual numbers, a product and a shift: p of 0 … 19 and |e| below 64, which
// holds every float from about 10^-13 up with a few decimals; in 64-bit words where the product
// fits them.
inline bool ScaledRounded(uint64_t m, int e, int p, uint64_t* result) {
    if (p >= 0 && p <= 19 && e > -64 && e < 64) {
        uint64_t product;
        if (!__builtin_mul_overflow(m, kPow10[p], &product)) {
            if (e >= 0) {
                if (e == 0 || (product >> (64 - e)) == 0) {
                    *result = product << e;
                    return true;
                }
            } else {
                const int s = -e;
                const uint64_t quotient = product >> s;
                const uint64_t rest = product & ((uint64_t(1) << s) - 1);
                const uint64_t half = uint64_t(1) << (s - 1);
                *result = quotient + ((rest > half || (rest == half && (quotient & 1))) ? 1 : 0);
                return true;
            }
        } else if (e < 0) {
            const Wide wide = Wide(m) * kPow10[p];
            const int s = -e;
            const Wide quotient = wide >> s;
            if ((quotient >> 63) == 0) {
                const Wide rest = wide - (quotient << s);
                const Wide half = Wide(1) << (s - 1);
                *result = uint64_t(quotient) + ((rest > half || (rest == half && (quotient & 1))) ? 1 : 0);
                return true;
            }
        }
    }
    return ScaledRoundedByDivision(m, e, p, result);
}

// The same for the normal values of 2^-11 up to 2^33 (every level and frequency) and p of 0 … 9:
// the significand as it is stored, one 64 × 64-bit product and a shift, without the search for
// its trailing zeros; false for the others.
inline bool NormalScaledRounded(uint64_t bits, int p, uint64_t* result) {
    const int s = 1075 - int((bits >> 52) & 0x7FF);  // |value| = m · 2^-s
    if (s < 20 || s > 63) return false;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    // Below 2^83, so the quotient is below 2^63 and the rest is in the low word.
    const Wide product = Wide(m) * kPow10[p];
    const uint64_t quotient = uint64_t(product >> s);
    const uint64_t rest = uint64_t(product) & ((uint64_t(1) << s) - 1);
    // Up past the half, or at it from an odd quotient (ties to even), as a step.
    *result = quotient + (rest + (quotient & 1) > (uint64_t(1) << (s - 1)) ? 1 : 0);
    return true;
}

int DigitCount(uint64_t v) {
    // floor(log10 2 · bits) is the count or one less.
    const int guess = ((64 - std::countl_zero(v | 1)) * 1233) >> 12;
    return guess + (v >= kPow10[guess] ? 1 : 0);
}

char* WriteUnsigned(char* out, uint64_t v) {
    const int count = v == 0 ? 1 : DigitCount(v);
    char* p = out + count;
    while (v >= 100) {
        const uint64_t q = v / 100;
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (v - q * 100), 2);
        v = q;
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * v, 2);
    } else {
        *--p = char('0' + v);
    }
    return out + count;
}

// Exactly `count` digits of v (v < 10^count), leading zeros included.
void WritePadded(char* out, uint64_t v, int count) {
    char* p = out + count;
    for (; count >= 2; count -= 2) {
        const uint64_t q = v / 100;
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (v - q * 100), 2);
        v = q;
    }
    if (count == 1) *--p = char('0' + v);
}

// The six digits of n < 10^6 (leading zeros included) as the bytes of one word, first digit
// lowest: n · ⌈2^32 / 10^4⌉ holds n / 10^4 above bit 32 and the rest as a fraction below it,
// whose next two digits each multiplication by 100 brings up (checked for every n).
inline uint64_t SixDigits(uint64_t n) {
    uint64_t y = n * 429497u;
    uint16_t a, b, c;
    std::memcpy(&a, kDigitPairs + 2 * (y >> 32), 2);
    y = (y & 0xFFFFFFFFu) * 100;
    std::memcpy(&b, kDigitPairs + 2 * (y >> 32), 2);
    y = (y & 0xFFFFFFFFu) * 100;
    std::memcpy(&c, kDigitPairs + 2 * (y >> 32), 2);
    return uint64_t(a) | uint64_t(b) << 16 | uint64_t(c) << 32;
}

constexpr uint64_t kLow = 100000, kHigh = 1000000;  // six digits

// Eight bytes at out, of which the caller counts those it needs: the buffers have room after
// any text.
inline void PutWord(char* out, uint64_t bytes) { std::memcpy(out, &bytes, 8); }

char* Fallback(char* out, double value, std::chars_format format, int precision) {
    if (format == std::chars_format::general) {
        // Short, but through a buffer of its own: the caller's room may be no more than the text.
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, value, format, precision);
        if (result.ec != std::errc()) return out;
        std::memcpy(out, text, size_t(result.ptr - text));
        return out + (result.ptr - text);
    }
    const auto result = std::to_chars(out, out + kDecimalTextChars, value, format, precision);
    return result.ec == std::errc() ? result.ptr : out;
}

// The digits of a whole part: below 10^6 (every level and frequency) as six digits in one word
// with the leading zeros shifted out, one store and no loop whose length varies from value to
// value.
inline char* WriteWhole(char* out, uint64_t whole) {
    if (whole >= kHigh) return WriteUnsigned(out, whole);
    const uint64_t word = SixDigits(whole);
    // The leading zeros are the low bytes that are '0'; the last digit stays, even when 0.
    const int zeros = std::min(5, std::countr_zero(word ^ 0x303030303030ull) >> 3);
    PutWord(out, word >> (8 * zeros));
    return out + (6 - zeros);
}

// The whole part and `decimals` decimals of scaled = |value| · 10^decimals.
template <int kDecimals>
char* WriteScaled(char* out, uint64_t scaled, int decimals = kDecimals) {
    const uint64_t unit = kDecimals >= 0 ? kPow10[kDecimals] : kPow10[decimals];
    const uint64_t whole = scaled / unit;
    out = WriteWhole(out, whole);
    if (decimals == 0) return out;
    *out++ = '.';
    if (decimals == 6) {
        PutWord(out, SixDigits(scaled - whole * unit));
    } else {
        WritePadded(out, scaled - whole * unit, decimals);
    }
    return out + decimals;
}

}  // namespace

char* WriteFixedDecimal(char* out, double value, int decimals) {
    if (decimals < 0 || decimals > 9) return Fallback(out, value, std::chars_format::fixed, decimals);
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    uint64_t scaled = 0;
    if (!NormalScaledRounded(bits, decimals, &scaled)) {
        const BinaryValue b = Decompose(value);
        if (!b.finite || !ScaledRounded(b.m, b.e, decimals, &scaled))
            return Fallback(out, value, std::chars_format::fixed, decimals);
    }
    // Stored always and kept by the step: the signs of a table follow no pattern to predict.
    *out = '-';
    out += bits >> 63;
    // The counts the request items and logs use, with their divisions by constants.
    switch (decimals) {
    case 6: return WriteScaled<6>(out, scaled);
    case 4: return WriteScaled<4>(out, scaled);
    case 2: return WriteScaled<2>(out, scaled);
    default: return WriteScaled<-1>(out, scaled, decimals);
    }
}

namespace {

constexpr int kPrecision = 6;

// The decimal exponent of a value of binary exponent e2 (floor(e2 · log10 2), or one more where
// the value reaches the next power; where that power is not exact in double and the value lies
// next to it, the digits settle the exponent).
inline int DecimalExponent(int e2, double magnitude) {
    const int x = (e2 * 78913) >> 18;
    // Taken as a step, not a branch: which side of the power a value lies is not predictable.
    return x + ((x >= -31 && x < 22 && magnitude >= kPowersOfTen[31 + x]) ? 1 : 0);
}

// The six rounded digits and the decimal exponent of the usual floats (normal, of 10^-6 up to
// 10^6), in one 64-bit product and shift; false for the others.
inline bool FloatDigits(float f, uint64_t* digits, int* exponent) {
    const uint32_t bits = std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu;
    const int biased = int(bits >> 23);
    if (biased == 0 || biased == 255) return false;
    const uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;  // |f| = m · 2^(biased − 150)
    int x = DecimalExponent(biased - 127, double(std::bit_cast<float>(bits)));
    const int p = kPrecision - 1 - x;
    const int s = 150 - biased;
    if (p < 0 || p > 11 || s <= 0 || s >= 64) return false;
    const uint64_t product = m * kPow10[p];  // below 2^61
    uint64_t q = product >> s;
    const uint64_t rest = product & ((uint64_t(1) << s) - 1);
    const uint64_t half = uint64_t(1) << (s - 1);
    // Up past the half, or at it from an odd q (ties to even), as a step: the rests of a
    // list's values are as likely above as below.
    q += rest + (q & 1) > half ? 1 : 0;
    if (q == kHigh) {
        // Rounded up to the next power: its first six digits.
        q = kLow;
        ++x;
    }
    if (q < kLow || q >= kHigh) return false;
    *digits = q;
    *exponent = x;
    return true;
}


// The "%g" text of value; with kFromFloat, value is known to be a float's.
template <bool kFromFloat>
inline __attribute__((always_inline)) char* GeneralText(char* out, double value) {
    uint64_t digits = 0;
    int x = 0;
    const float f = static_cast<float>(value);
    if ((kFromFloat || double(f) == value) && FloatDigits(f, &digits, &x)) {
        // Stored always and kept by the step: the signs of a list follow no pattern to predict.
        *out = '-';
        out += value < 0.0 ? 1 : 0;
    } else {
        const BinaryValue b = Decompose(value);
        if (!b.finite) return Fallback(out, value, std::chars_format::general, kPrecision);
        if (b.negative) *out++ = '-';
        if (b.m == 0) {
            *out++ = '0';
            return out;
        }
        x = DecimalExponent(BitLength(b.m) - 1 + b.e, std::fabs(value));
        for (int attempt = 0;; ++attempt) {
            if (attempt == 4 || !ScaledRounded(b.m, b.e, kPrecision - 1 - x, &digits))
                return Fallback(out - (b.negative ? 1 : 0), value, std::chars_format::general, kPrecision);
            if (digits >= kHigh) {
                ++x;
            } else if (digits < kLow) {
                --x;
            } else {
                break;
            }
        }
    }
    // The six digits in one word, placed by shifts and stores without being read back from
    // memory.
    const uint64_t word = SixDigits(digits);
    // The last digit that is not a trailing zero (the first digit never is 0).
    const int last = (63 - std::countl_zero(word ^ 0x303030303030ull)) >> 3;
    auto put = [&out](uint64_t bytes, int count) {
        PutWord(out, bytes);
        out += count;
    };
    if (x < -4 || x >= kPrecision) {
        put(word, 1);
        if (last > 0) {
            *out++ = '.';
            put(word >> 8, last);
        }
        *out++ = 'e';
        *out++ = x < 0 ? '-' : '+';
        const unsigned magnitude = unsigned(x < 0 ? -x : x);
        if (magnitude < 100) {
            std::memcpy(out, kDigitPairs + 2 * magnitude, 2);
            return out + 2;
        }
        return WriteUnsigned(out, magnitude);
    }
    if (x >= 0) {
        put(word, x + 1);
        if (last > x) {
            *out++ = '.';
            put(word >> (8 * (x + 1)), last - x);
        }
        return out;
    }
    put(0x3030303030302e30ull, 1 - x);  // "0." and the zeros before the first digit
    put(word, last + 1);
    return out;
}

}  // namespace

char* WriteGeneralDecimal(char* out, double value) { return GeneralText<false>(out, value); }

char* WriteGeneralDecimalList(char* out, const float* values, std::size_t count, bool tabFirst) {
    if (count == 0) return out;
    if (tabFirst) *out++ = '\t';
    out = GeneralText<true>(out, values[0]);
    for (std::size_t i = 1; i < count; ++i) {
        *out++ = '\t';
        out = GeneralText<true>(out, values[i]);
    }
    return out;
}

void AppendFixedDecimal(std::string& text, double value, int decimals, int width) {
    char buffer[kDecimalTextChars];
    const std::size_t length = std::size_t(WriteFixedDecimal(buffer, value, decimals) - buffer);
    if (int(length) < width) text.append(std::size_t(width) - length, ' ');
    text.append(buffer, length);
}

void AppendGeneralDecimal(std::string& text, double value) {
    char buffer[kDecimalTextChars];
    text.append(buffer, WriteGeneralDecimal(buffer, value));
}
