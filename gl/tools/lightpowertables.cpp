// The tables of gl/vertex/lightpower.h, computed in fixed point (see
// lightpowertables.h).  Every value comes from series whose terms are
// worked out to 288 fraction bits; the few hundred truncations in a series
// leave the sum within 2^-270 of the exact value, far less than it takes to
// change how a value rounds to double.
#include "lightpowertables.h"

#include <array>
#include <cmath>
#include <cstring>

namespace lightpowertables {

namespace {

// A real number in fixed point: a sign and a magnitude of kLimbs 32-bit
// limbs (least significant first), kFracLimbs of them below the point.
constexpr int kLimbs = 10, kFracLimbs = 9, kFracBits = 32 * kFracLimbs;

struct Real {
    bool negative = false;
    std::array<uint32_t, kLimbs> m{};
};

Real fromInt(uint32_t v)
{
    Real r;
    r.m[kFracLimbs] = v;
    return r;
}

bool isZero(const Real &a)
{
    for (uint32_t l : a.m) {
        if (l) {
            return false;
        }
    }
    return true;
}

int compareMagnitude(const Real &a, const Real &b)
{
    for (int i = kLimbs - 1; i >= 0; i--) {
        if (a.m[i] != b.m[i]) {
            return a.m[i] < b.m[i] ? -1 : 1;
        }
    }
    return 0;
}

// |a| + |b| and |a| - |b| (|a| >= |b|), with a's sign.
Real addMagnitude(Real a, const Real &b)
{
    uint64_t carry = 0;
    for (int i = 0; i < kLimbs; i++) {
        const uint64_t s = uint64_t(a.m[i]) + b.m[i] + carry;
        a.m[i] = uint32_t(s);
        carry = s >> 32;
    }
    return a;
}

Real subtractMagnitude(Real a, const Real &b)
{
    uint64_t borrow = 0;
    for (int i = 0; i < kLimbs; i++) {
        const uint64_t d = uint64_t(a.m[i]) - b.m[i] - borrow;
        a.m[i] = uint32_t(d);
        borrow = (d >> 32) & 1;
    }
    return a;
}

Real add(const Real &a, const Real &b)
{
    if (a.negative == b.negative) {
        return addMagnitude(a, b);
    }
    return compareMagnitude(a, b) >= 0 ? subtractMagnitude(a, b) : subtractMagnitude(b, a);
}

Real negate(Real a)
{
    a.negative = !a.negative;
    return a;
}

Real subtract(const Real &a, const Real &b)
{
    return add(a, negate(b));
}

Real multiply(Real a, uint32_t k)
{
    uint64_t carry = 0;
    for (int i = 0; i < kLimbs; i++) {
        const uint64_t p = uint64_t(a.m[i]) * k + carry;
        a.m[i] = uint32_t(p);
        carry = p >> 32;
    }
    return a;
}

// a / k, truncated.
Real divide(Real a, uint32_t k)
{
    uint64_t rest = 0;
    for (int i = kLimbs - 1; i >= 0; i--) {
        const uint64_t n = (rest << 32) | a.m[i];
        a.m[i] = uint32_t(n / k);
        rest = n % k;
    }
    return a;
}

// a b, truncated.
Real multiply(const Real &a, const Real &b)
{
    std::array<uint64_t, 2 * kLimbs + 1> acc{};
    for (int i = 0; i < kLimbs; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < kLimbs; j++) {
            const uint64_t p = uint64_t(a.m[i]) * b.m[j] + acc[i + j] + carry;
            acc[i + j] = uint32_t(p);
            carry = p >> 32;
        }
        acc[i + kLimbs] += carry;
    }
    Real r;
    r.negative = a.negative != b.negative;
    for (int i = 0; i < kLimbs; i++) {
        r.m[i] = uint32_t(acc[i + kFracLimbs]);
    }
    return r;
}

bool bit(const Real &a, int i)
{
    return (a.m[i / 32] >> (i % 32)) & 1;
}

// The double nearest to a (ties to even).
double toDouble(const Real &a)
{
    int top = 32 * kLimbs - 1;
    while (top >= 0 && !bit(a, top)) {
        top--;
    }
    if (top < 0) {
        return 0.0;
    }
    uint64_t mantissa = 0;
    const int low = top - 52;
    for (int i = top; i >= low; i--) {
        mantissa = (mantissa << 1) | (i >= 0 && bit(a, i) ? 1 : 0);
    }
    if (low > 0 && bit(a, low - 1)) {
        bool sticky = false;
        for (int i = low - 2; i >= 0 && !sticky; i--) {
            sticky = bit(a, i);
        }
        if (sticky || (mantissa & 1)) {
            mantissa++;
        }
    }
    const double d = std::ldexp(double(mantissa), low - kFracBits);
    return a.negative ? -d : d;
}

// A positive double, exactly.
Real fromDouble(double d)
{
    int e;
    const double f = std::frexp(d, &e);
    const auto mantissa = uint64_t(std::ldexp(f, 53));
    Real r;
    const int shift = kFracBits + e - 53;
    for (int i = 0; i < 53; i++) {
        if ((mantissa >> i) & 1) {
            r.m[(shift + i) / 32] |= uint32_t(1) << ((shift + i) % 32);
        }
    }
    return r;
}

// 1 / a for a around 1: Newton's steps from the double quotient, each
// doubling the bits that are right.
Real reciprocal(const Real &a)
{
    Real y = fromDouble(1.0 / toDouble(a));
    for (int i = 0; i < 5; i++) {
        y = multiply(y, subtract(fromInt(2), multiply(a, y)));
    }
    return y;
}

// ln(q / p) for integers q > p > 0, as 2 atanh((q - p) / (q + p)).
Real logRatio(uint64_t q, uint64_t p)
{
    const auto num = uint32_t(q - p), den = uint32_t(q + p);
    Real power = divide(fromInt(num), den); // x^(2k + 1)
    Real sum = power;
    for (uint32_t k = 1;; k++) {
        power = divide(multiply(divide(multiply(power, num), den), num), den);
        const Real term = divide(power, 2 * k + 1);
        if (isZero(term)) {
            break;
        }
        sum = add(sum, term);
    }
    return multiply(sum, 2);
}

// e^x for 0 <= x < 1.
Real exponential(const Real &x)
{
    Real sum = fromInt(1), term = fromInt(1);
    for (uint32_t n = 1;; n++) {
        term = divide(multiply(term, x), n);
        if (isZero(term)) {
            break;
        }
        sum = add(sum, term);
    }
    return sum;
}

// The C++ literal of a normal double or zero: 0x1.<13 hex digits>p<exponent>,
// as printf's %.13a writes it, whatever the locale.
std::string hexLiteral(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    std::string s = (bits >> 63) ? "-" : "";
    const int biased = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    s += biased ? "0x1." : "0x0.";
    static const char kDigits[] = "0123456789abcdef";
    for (int shift = 48; shift >= 0; shift -= 4) {
        s += kDigits[(fraction >> shift) & 15];
    }
    const int exponent = biased ? biased - 1023 : 0;
    s += exponent < 0 ? "p-" : "p+";
    s += std::to_string(exponent < 0 ? -exponent : exponent);
    return s;
}

} // namespace

Tables compute()
{
    Tables t{};
    const Real ln2 = logRatio(2, 1);
    const Real invLn2 = reciprocal(ln2);

    t.firstRaised = 128;
    for (uint32_t i = 0; i < 128; i++) {
        // 2^24 / (1 + (i + 0.5) / 128) = 2^32 / (257 + 2 i), rounded to the
        // nearest integer (the divisor is odd: no ties): 24 bits.
        const uint64_t d = 257 + 2 * i, q = (uint64_t(1) << 32) / d, r = (uint64_t(1) << 32) % d;
        const uint64_t mantissa = 2 * r > d ? q + 1 : q;
        t.invc[i] = std::ldexp(double(mantissa), -24);
        // 1 / invc = 2^24 / mantissa > sqrt 2 where mantissa^2 < 2^47.
        const bool raised = mantissa * mantissa < (uint64_t(1) << 47);
        if (raised && t.firstRaised == 128) {
            t.firstRaised = i;
        }
        Real logc = multiply(logRatio(uint64_t(1) << 24, mantissa), invLn2);
        if (raised) {
            logc = subtract(logc, fromInt(1));
        }
        t.logc[i] = toDouble(logc);
    }
    for (uint32_t j = 0; j < 64; j++) {
        t.exp2[j] = toDouble(exponential(divide(multiply(ln2, j), 64)));
    }
    for (uint32_t k = 0; k < 6; k++) {
        const Real c = divide(invLn2, k + 1);
        t.logC[k] = toDouble(k % 2 ? negate(c) : c);
    }
    Real power = ln2; // (ln 2)^(k + 1) / (k + 1)!
    for (uint32_t k = 0; k < 5; k++) {
        t.expC[k] = toDouble(power);
        power = divide(multiply(power, ln2), k + 2);
    }
    return t;
}

std::string write(const Tables &t)
{
    std::string s = "// clang-format off\n";
    s += "inline constexpr LogEntry kLog2Table[128] = {\n";
    for (int i = 0; i < 128; i++) {
        s += "    {" + hexLiteral(t.invc[i]) + ", " + hexLiteral(t.logc[i]) + "},\n";
    }
    s += "};\n";
    s += "inline constexpr uint32_t kFirstRaisedEntry = " + std::to_string(t.firstRaised) + ";\n";
    s += "inline constexpr double kExp2Table[64] = {\n";
    for (int j = 0; j < 64; j += 2) {
        s += "    " + hexLiteral(t.exp2[j]) + ", " + hexLiteral(t.exp2[j + 1]) + ",\n";
    }
    s += "};\n";
    const auto list = [&](const char *name, const double *v, int n) {
        s += std::string("inline constexpr double ") + name + "[" + std::to_string(n) + "] = {";
        for (int k = 0; k < n; k++) {
            s += (k ? ", " : "") + hexLiteral(v[k]);
        }
        s += "};\n";
    };
    list("kLogC", t.logC, 6);
    list("kExpC", t.expC, 5);
    s += "// clang-format on\n";
    return s;
}

} // namespace lightpowertables
