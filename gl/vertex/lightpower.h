// x to the power e for the exponents of lighting (specular and spot
// exponents, 0 .. 128) and bases near [0, 1] (cosines): the float that the
// C library's pow, rounded to float, gives, without its general paths.
// log2 x comes from a table of 128 logarithms and a polynomial, e log2 x
// and 2 to that power from a table of 64 powers and a polynomial, all in
// double: the result is within a relative 2^-44 of x^e (with e <= 128 and
// the result above 2^-151).  Where that is not enough to know how it
// rounds to float (a result within 2^-42 of half-way between two floats:
// about one in 10^5), and for bases that are not positive normal floats
// or exponents outside (0, 128], the library's pow gives the float.
#ifndef KRVGL_LIGHTPOWER_H
#define KRVGL_LIGHTPOWER_H

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>

#include "widevec.h"
#endif

namespace lightpower {

struct LogEntry {
    double invc; // about 1 / c for the mantissas c of the entry; 24 bits, so m * invc is exact
    double logc; // log2(1 / invc), less 1 where 1 / invc > sqrt 2 (there the exponent is
                 // taken one higher, so that log2 x is small near 1)
};

// Written by the program lightpower_tables (gl/tools/lightpowertables.cpp),
// which works each value out to 288 bits and rounds it to the nearest
// double: the entry for the mantissas 1 + i / 128 .. 1 + (i + 1) / 128 and
// the first entry whose mantissas take the exponent one higher; 2^(i / 64);
// the coefficients of log2(1 + r) (r to r^6) and of 2^f - 1 (f to f^5).
// clang-format off
inline constexpr LogEntry kLog2Table[128] = {
    {0x1.fe01fe0000000p-1, 0x1.709c4848ff3ddp-8},
    {0x1.fa11ca0000000p-1, 0x1.13632eb186117p-6},
    {0x1.f6310a0000000p-1, 0x1.c93660ce8fe6bp-6},
    {0x1.f25f640000000p-1, 0x1.3ed30f682c99bp-5},
    {0x1.ee9c800000000p-1, 0x1.985bf0a9f1682p-5},
    {0x1.eae8080000000p-1, 0x1.f1389043d4afep-5},
    {0x1.e741aa0000000p-1, 0x1.24b5bc1e1dbfcp-4},
    {0x1.e3a9180000000p-1, 0x1.507b7eafe13b6p-4},
    {0x1.e01e020000000p-1, 0x1.7beee7e3206a7p-4},
    {0x1.dca01e0000000p-1, 0x1.a7111b55df32fp-4},
    {0x1.d92f220000000p-1, 0x1.d1e350a4f6b57p-4},
    {0x1.d5cac80000000p-1, 0x1.fc66a14d0527ep-4},
    {0x1.d272ca0000000p-1, 0x1.134e1cdc84c46p-3},
    {0x1.cf26e60000000p-1, 0x1.284293339b4a1p-3},
    {0x1.cbe6da0000000p-1, 0x1.3d1142d675bdep-3},
    {0x1.c8b2660000000p-1, 0x1.51bab70047027p-3},
    {0x1.c5894e0000000p-1, 0x1.663f699674dfdp-3},
    {0x1.c26b540000000p-1, 0x1.7a9fe9b172390p-3},
    {0x1.bf583e0000000p-1, 0x1.8edcb48259c41p-3},
    {0x1.bc4fd60000000p-1, 0x1.a2f6347eaa238p-3},
    {0x1.b951e20000000p-1, 0x1.b6ecf61ac13c6p-3},
    {0x1.b65e2e0000000p-1, 0x1.cac1655b653e1p-3},
    {0x1.b374840000000p-1, 0x1.de7402d451bb0p-3},
    {0x1.b094b40000000p-1, 0x1.f2052d8777449p-3},
    {0x1.adbe880000000p-1, 0x1.02baba0dbb1edp-2},
    {0x1.aaf1d20000000p-1, 0x1.0c629ab11b4d6p-2},
    {0x1.a82e660000000p-1, 0x1.15fa643277d88p-2},
    {0x1.a574100000000p-1, 0x1.1f82610d07e69p-2},
    {0x1.a2c2a80000000p-1, 0x1.28fab511c6b50p-2},
    {0x1.a01a020000000p-1, 0x1.326394e238a67p-2},
    {0x1.9d79f20000000p-1, 0x1.3bbd381f99a2dp-2},
    {0x1.9ae24e0000000p-1, 0x1.4507d24038eb2p-2},
    {0x1.9852f00000000p-1, 0x1.4e438b1f6332ep-2},
    {0x1.95cbb00000000p-1, 0x1.57709467b5eb3p-2},
    {0x1.934c680000000p-1, 0x1.608f1b2b7f437p-2},
    {0x1.90d4f20000000p-1, 0x1.699f4f0f94941p-2},
    {0x1.8e65280000000p-1, 0x1.72a16250a7782p-2},
    {0x1.8bfce80000000p-1, 0x1.7b957adc2ff3bp-2},
    {0x1.899c100000000p-1, 0x1.847bc0e55cd91p-2},
    {0x1.87427c0000000p-1, 0x1.8d54667727585p-2},
    {0x1.84f00c0000000p-1, 0x1.961f90e87e59dp-2},
    {0x1.82a4a00000000p-1, 0x1.9edd67b6077b9p-2},
    {0x1.8060180000000p-1, 0x1.a78e14869136bp-2},
    {0x1.7e22560000000p-1, 0x1.b031bb7403122p-2},
    {0x1.7beb3a0000000p-1, 0x1.b8c88a63afc52p-2},
    {0x1.79baa60000000p-1, 0x1.c152a99f3049ep-2},
    {0x1.7790820000000p-1, 0x1.c9d02be2a14a1p-2},
    {0x1.756cac0000000p-1, 0x1.d2414cffb4308p-2},
    {0x1.734f0c0000000p-1, 0x1.daa6236f1986fp-2},
    {0x1.7137860000000p-1, 0x1.e2fed737fa71bp-2},
    {0x1.6f26020000000p-1, 0x1.eb4b82363c72ap-2},
    {0x1.6d1a620000000p-1, 0x1.f38c582110ab4p-2},
    {0x1.6b14900000000p-1, 0x1.fbc16e44a4df2p-2},
    {0x1.6914740000000p-1, -0x1.fc151c777d367p-2},
    {0x1.6719f40000000p-1, -0x1.f3f71f53949bfp-2},
    {0x1.6524f80000000p-1, -0x1.ebe47806a4917p-2},
    {0x1.63356c0000000p-1, -0x1.e3dd134699fc9p-2},
    {0x1.614b360000000p-1, -0x1.dbe0c368039f1p-2},
    {0x1.5f66440000000p-1, -0x1.d3ef7a89a21d9p-2},
    {0x1.5d867c0000000p-1, -0x1.cc0907d826c6bp-2},
    {0x1.5babcc0000000p-1, -0x1.c42d5aa15ee23p-2},
    {0x1.59d6200000000p-1, -0x1.bc5c5880cd90cp-2},
    {0x1.5805600000000p-1, -0x1.b495d48cc341ep-2},
    {0x1.56397c0000000p-1, -0x1.acd9c2adbc6ddp-2},
    {0x1.54725e0000000p-1, -0x1.a527fbc28ea9fp-2},
    {0x1.52aff60000000p-1, -0x1.9d807148b2421p-2},
    {0x1.50f22e0000000p-1, -0x1.95e2f96a19dcep-2},
    {0x1.4f38f60000000p-1, -0x1.8e4f83301a2e1p-2},
    {0x1.4d843c0000000p-1, -0x1.86c5f3beb4b7ap-2},
    {0x1.4bd3ee0000000p-1, -0x1.7f462f003bae1p-2},
    {0x1.4a27fa0000000p-1, -0x1.77d017a3436d7p-2},
    {0x1.4880520000000p-1, -0x1.7063a115b650ep-2},
    {0x1.46dce40000000p-1, -0x1.6900abcdf5ba5p-2},
    {0x1.453d9e0000000p-1, -0x1.61a71700c7677p-2},
    {0x1.43a2740000000p-1, -0x1.5a56dc02f8e3ep-2},
    {0x1.420b520000000p-1, -0x1.530fcebbbb146p-2},
    {0x1.40782e0000000p-1, -0x1.4bd1efb646640p-2},
    {0x1.3ee8f40000000p-1, -0x1.449d109ac2f99p-2},
    {0x1.3d5d9a0000000p-1, -0x1.3d71302562037p-2},
    {0x1.3bd60e0000000p-1, -0x1.364e271365f64p-2},
    {0x1.3a52440000000p-1, -0x1.2f33e9079b63ep-2},
    {0x1.38d22e0000000p-1, -0x1.28225f6e140a2p-2},
    {0x1.3755be0000000p-1, -0x1.211972be6a054p-2},
    {0x1.35dce60000000p-1, -0x1.1a190a7a41e34p-2},
    {0x1.34679a0000000p-1, -0x1.132116c06a94dp-2},
    {0x1.32f5ce0000000p-1, -0x1.0c3186e506ffbp-2},
    {0x1.3187760000000p-1, -0x1.054a49702a4abp-2},
    {0x1.301c820000000p-1, -0x1.fcd6715c25c7dp-3},
    {0x1.2eb4ea0000000p-1, -0x1.ef28a995d2df3p-3},
    {0x1.2d50a00000000p-1, -0x1.e18b002886e8ap-3},
    {0x1.2bef980000000p-1, -0x1.d3fd4b64257dbp-3},
    {0x1.2a91ca0000000p-1, -0x1.c67f8788fadafp-3},
    {0x1.2937260000000p-1, -0x1.b91160612df7bp-3},
    {0x1.27dfa40000000p-1, -0x1.abb2cf38047f6p-3},
    {0x1.268b380000000p-1, -0x1.9e63a4454616ep-3},
    {0x1.2539d80000000p-1, -0x1.9123c2396136dp-3},
    {0x1.23eb7a0000000p-1, -0x1.83f30a7077974p-3},
    {0x1.22a0120000000p-1, -0x1.76d1489af7796p-3},
    {0x1.2157980000000p-1, -0x1.69be6f8d10183p-3},
    {0x1.2012020000000p-1, -0x1.5cba5c993b6b3p-3},
    {0x1.1ecf440000000p-1, -0x1.4fc4d71acf29ep-3},
    {0x1.1d8f560000000p-1, -0x1.42ddce15536cdp-3},
    {0x1.1c52300000000p-1, -0x1.36052f8817ac4p-3},
    {0x1.1b17c60000000p-1, -0x1.293abeacd2dc2p-3},
    {0x1.19e0120000000p-1, -0x1.1c7e7be116262p-3},
    {0x1.18ab080000000p-1, -0x1.0fd027ab493e2p-3},
    {0x1.1778a20000000p-1, -0x1.032fc03c996aep-3},
    {0x1.1648d60000000p-1, -0x1.ed3a313a3a856p-4},
    {0x1.151b9a0000000p-1, -0x1.d43004d33d5f3p-4},
    {0x1.13f0e80000000p-1, -0x1.bb40f14cda890p-4},
    {0x1.12c8b80000000p-1, -0x1.a26cc041343adp-4},
    {0x1.11a3020000000p-1, -0x1.89b33922bc7b7p-4},
    {0x1.107fbc0000000p-1, -0x1.7113f5da1c655p-4},
    {0x1.0f5ee00000000p-1, -0x1.588ee483c3392p-4},
    {0x1.0e40660000000p-1, -0x1.4023c608a21d4p-4},
    {0x1.0d24460000000p-1, -0x1.27d2591de4d7ap-4},
    {0x1.0c0a780000000p-1, -0x1.0f9a5a4213c88p-4},
    {0x1.0af2f80000000p-1, -0x1.eef7b88bc9999p-5},
    {0x1.09ddba0000000p-1, -0x1.beec7ebe8b4bcp-5},
    {0x1.08cabc0000000p-1, -0x1.8f137e7d47b93p-5},
    {0x1.07b9f20000000p-1, -0x1.5f6b6ed6a984bp-5},
    {0x1.06ab5a0000000p-1, -0x1.2ff4c15f38891p-5},
    {0x1.059eea0000000p-1, -0x1.00ae7e0d0234bp-5},
    {0x1.04949c0000000p-1, -0x1.a330b87b63682p-6},
    {0x1.038c6c0000000p-1, -0x1.4564d6761ff27p-6},
    {0x1.0286500000000p-1, -0x1.cfee992b0b4a6p-7},
    {0x1.0182440000000p-1, -0x1.15d0580153f88p-7},
    {0x1.0080400000000p-1, -0x1.71b08dedc8633p-9},
};
inline constexpr uint32_t kFirstRaisedEntry = 53;
inline constexpr double kExp2Table[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0,
    0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0,
    0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0,
    0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0,
    0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0,
    0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0,
    0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0,
    0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0,
    0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0,
    0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0,
    0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0,
    0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0,
    0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0,
    0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0,
    0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0,
    0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0,
    0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
};
inline constexpr double kLogC[6] = {0x1.71547652b82fep+0, -0x1.71547652b82fep-1, 0x1.ec709dc3a03fdp-2, -0x1.71547652b82fep-2, 0x1.2776c50ef9bfep-2, -0x1.ec709dc3a03fdp-3};
inline constexpr double kExpC[5] = {0x1.62e42fefa39efp-1, 0x1.ebfbdff82c58fp-3, 0x1.c6b08d704a0c0p-5, 0x1.3b2ab6fba4e77p-7, 0x1.5d87fe78a6731p-10};
// clang-format on

// The coefficients of the first two pairs of terms of each polynomial,
// side by side (the pairs are summed in the lanes of one register).
alignas(16) inline constexpr double kLogEven[2] = {kLogC[0], kLogC[2]}, kLogOdd[2] = {kLogC[1], kLogC[3]};
alignas(16) inline constexpr double kExpEven[2] = {kExpC[0], kExpC[2]}, kExpOdd[2] = {kExpC[1], kExpC[3]};
// The log's three pairs side by side, for the code compiled for AVX2.
alignas(32) inline constexpr double kLogEven3[4] = {kLogC[0], kLogC[2], kLogC[4], 0.0}, kLogOdd3[4] = {kLogC[1],
                                                                                                       kLogC[3],
                                                                                                       kLogC[5], 0.0};

// The relative error the result is known to be within, with room to spare.
inline constexpr double kError = 0x1p-42;

// Rounds a double to a 64-bit integer in the current (nearest) mode.
inline int64_t roundToInt(double v)
{
#if defined(__SSE2__) || defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::llrint(v);
#endif
}

#if defined(__SSE2__) || defined(__x86_64__)
// v in both lanes; the upper lane of a pair (each copied by one shuffle).
[[gnu::always_inline]] inline __m128d splat(double v)
{
    return _mm_set1_pd(v);
}
[[gnu::always_inline]] inline double upper(__m128d pair)
{
    return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(pair), 0xEE)));
}
#endif

inline float libraryPower(float x, float e)
{
    return float(std::pow(double(x), double(e)));
}

// x^e in double for a positive normal float x and e in (0, 128] with e
// log2 x in [-151, 127): within a relative kError / 4 of the exact value.
// Its first half: e log2 x.  (With Wide, in the code for AVX2, the three
// pairs of the log's polynomial in the lanes of one register.)
template <bool Wide = false>
[[gnu::always_inline]] inline double exponentTimesLog(float x, double e)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // x = 2^k m, m in [1, 2); the table entry of m's top 7 bits.  k', one
    // higher from the first raised entry on: the top bits plus those of
    // 128 - kFirstRaisedEntry carry into the exponent from there.
    // (The entry's offset in bytes taken from the bits at once: i = bits
    // >> 16 & 127 times the 16 bytes of an entry.)
    static_assert(sizeof(LogEntry) == 16, "an entry is 16 bytes");
    const uint32_t offset = (bits >> 12) & (127u << 4);
    const int raisedK = int((bits + ((128u - kFirstRaisedEntry) << 16)) >> 23) - 127;
    const uint32_t mBits = (bits & 0x007FFFFFu) | 0x3F800000u;
#if defined(__SSE2__) || defined(__x86_64__)
    // (m in double from its bits in a register of its own, converted whole.)
    const double m = _mm_cvtsd_f64(_mm_cvtps_pd(_mm_castsi128_ps(_mm_cvtsi32_si128(int(mBits)))));
#else
    float m;
    std::memcpy(&m, &mBits, sizeof m);
#endif
    const LogEntry &t = *reinterpret_cast<const LogEntry *>(reinterpret_cast<const char *>(kLog2Table) + offset);
    // log2 x = k' + log2(1 / invc) + log2(1 + r), r = m invc - 1 exact.
    const double r = double(m) * t.invc - 1.0;
    const double r2 = r * r;
#if defined(__SSE2__) || defined(__x86_64__)
    double p;
    if constexpr (Wide) {
        // kLogC[0] + r kLogC[1], kLogC[2] + r kLogC[3] and kLogC[4] + r kLogC[5].
        const widevec::Doubles4 pairs = widevec::load(kLogEven3) + widevec::broadcast(r) * widevec::load(kLogOdd3);
        const __m128d pair = widevec::low(pairs);
        p = r * (_mm_cvtsd_f64(pair) + r2 * (upper(pair) + r2 * _mm_cvtsd_f64(widevec::high(pairs))));
    } else {
        // kLogC[0] + r kLogC[1] and kLogC[2] + r kLogC[3] side by side.
        const __m128d pair = _mm_add_pd(_mm_load_pd(kLogEven), _mm_mul_pd(splat(r), _mm_load_pd(kLogOdd)));
        p = r * (_mm_cvtsd_f64(pair) + r2 * (upper(pair) + r2 * (kLogC[4] + r * kLogC[5])));
    }
#else
    const double p =
        r * ((kLogC[0] + r * kLogC[1]) + r2 * ((kLogC[2] + r * kLogC[3]) + r2 * (kLogC[4] + r * kLogC[5])));
#endif
    return e * ((double(raisedK) + t.logc) + p);
}

// Its second half: 2^ey for ey in [-151, 127).
[[gnu::always_inline]] inline double twoToThe(double ey)
{
    // 2^y = 2^(j / 64) 2^f, |f| <= 1/128; y - j / 64 is exact.
    const int64_t j = roundToInt(ey * 64.0);
    const double f = ey - double(j) * (1.0 / 64.0), f2 = f * f;
#if defined(__SSE2__) || defined(__x86_64__)
    // kExpC[0] + f kExpC[1] and kExpC[2] + f kExpC[3] side by side.
    const __m128d pair = _mm_add_pd(_mm_load_pd(kExpEven), _mm_mul_pd(splat(f), _mm_load_pd(kExpOdd)));
    const double q = f * (_mm_cvtsd_f64(pair) + f2 * (upper(pair) + f2 * kExpC[4]));
#else
    const double q = f * ((kExpC[0] + f * kExpC[1]) + f2 * ((kExpC[2] + f * kExpC[3]) + f2 * kExpC[4]));
#endif
    const uint64_t scaleBits = uint64_t(1023 + (j >> 6)) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    const double T = kExp2Table[j & 63];
    return (T + T * q) * scale;
}

inline double approximate(float x, float e, double *y = nullptr)
{
    const double ey = exponentTimesLog(x, e);
    if (y) {
        *y = ey;
        if (!(ey >= -151.0 && ey < 127.0)) {
            return 0.0;
        }
    }
    return twoToThe(ey);
}

// float(pow(double(x), double(e))) in *p for an exponent e in (0, 128]
// (the caller knows it is), where the tables give it; false (and *p
// unset) where the library's pow is needed.
[[gnu::always_inline]] inline bool tablePowerOfExponent(float x, float e, float *p)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Positive normal finite bases; +0 gives 0.
    if (bits - 0x00800000u >= 0x7F000000u) {
        if (bits == 0) {
            *p = 0.0f;
            return true;
        }
        return false;
    }
    const double y = exponentTimesLog(x, e);
    if (!(y >= -151.0 && y < 127.0)) [[unlikely]] {
        if (y < -151.0) {
            *p = 0.0f; // below half the smallest float
            return true;
        }
        return false;
    }
    const double d = twoToThe(y);
    // Both ends of the interval the exact value lies in round alike: so does
    // the library's result, which lies within it too.
    const float lo = float(d * (1.0 - kError)), hi = float(d * (1.0 + kError));
    if (lo != hi) [[unlikely]] {
        return false;
    }
    *p = lo;
    return true;
}

// For many powers of one exponent e in (0, 128] (a run's specular
// powers): the bases whose bits lie in [least, least + span) are positive
// normal floats below 1.5 whose e log2 x is at least -124 - 2^-16 (found
// once): their e log2 x needs no range check (it lies in [-125, 75)), and
// their power is a normal float, so whether d rounds to the float of the
// exact value can be read off d's low bits.
struct QuickBases {
    uint32_t least, span;
    double exponent;
};

inline QuickBases quickBases(float e)
{
    // 2^(-124 / e) rounded to float lies within 2^-24 of itself: e log2
    // of it and of every float above it is at least -124 - 2^-16.
    const float b = float(std::exp2(-124.0 / double(e)));
    uint32_t least;
    std::memcpy(&least, &b, sizeof least);
    if (least < 0x00800000u) {
        least = 0x00800000u;
    }
    return QuickBases{least, 0x3FC00000u - least, double(e)};
}

// tablePowerOfExponent(x, e, p) for q = quickBases(e): where it gives true
// (the tables give the power), the same float (the library's pow rounded
// to float); false where the library's pow is needed.  Bases outside q's
// range take tablePowerOfExponent itself (with e, q's exponent: a float
// in double).  (Wide: in the code for AVX2.)
template <bool Wide = false>
[[gnu::always_inline]] inline bool quickPowerOfExponent(float x, const QuickBases &q, float *p)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (bits - q.least >= q.span) [[unlikely]] {
        return tablePowerOfExponent(x, float(q.exponent), p);
    }
    const double d = twoToThe(exponentTimesLog<Wide>(x, q.exponent));
    // d lies in [2^-125, 2^76), so its float is normal: d rounds as the
    // exact value (within kError / 4 of d) does unless a half-way point
    // between floats lies within 2^11 units of d's last place (at least
    // d kError): the low 29 bits of d that rounding drops within 2^11 of
    // 2^28.
    uint64_t dBits;
    std::memcpy(&dBits, &d, sizeof dBits);
    if (((dBits + ((1u << 11) - (1u << 28))) & ((1u << 29) - 1)) < (1u << 12)) [[unlikely]] {
        return false;
    }
    *p = float(d);
    return true;
}

// float(pow(double(x), double(e))) for an exponent e in (0, 128] (the
// caller knows it is).
[[gnu::always_inline]] inline float powerOfExponent(float x, float e)
{
    float p;
    if (!tablePowerOfExponent(x, e, &p)) {
        return libraryPower(x, e);
    }
    return p;
}

// float(pow(double(x), double(e))) in *p where the tables give it (or it is
// +0 to a positive power); false where the library's pow is needed.
[[gnu::always_inline]] inline bool tablePower(float x, float e, float *p)
{
    // Exponents in (0, 128] take the tables; +0 to a positive power gives 0.
    if (!(e > 0.0f && e <= 128.0f)) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        if (bits == 0 && e > 0.0f) {
            *p = 0.0f;
            return true;
        }
        return false;
    }
    return tablePowerOfExponent(x, e, p);
}

// float(pow(double(x), double(e))).
inline float power(float x, float e)
{
    float p;
    if (!tablePower(x, e, &p)) {
        return libraryPower(x, e);
    }
    return p;
}

#if defined(__SSE2__) || defined(__x86_64__)
// power(x0, e) and power(x1, e) in one pass: the steps of approximate and
// power in the two lanes of a register, each lane rounded as the scalar
// steps round.  Where either base or the exponent is outside the tables'
// range, or either result lies outside [2^-151, 2^127), each goes through
// power; a lane whose rounding is not known takes the library's pow.
// With Table, only what the tables give: false where either power needs the
// library's pow (the powers then unset).
template <bool Table = false>
[[gnu::always_inline]] inline bool power2(float x0, float x1, float e, float *p0, float *p1)
{
    uint32_t b0, b1;
    std::memcpy(&b0, &x0, sizeof b0);
    std::memcpy(&b1, &x1, sizeof b1);
    if (b0 - 0x00800000u >= 0x7F000000u || b1 - 0x00800000u >= 0x7F000000u || !(e > 0.0f && e <= 128.0f)) {
        if (Table) {
            return tablePower(x0, e, p0) && tablePower(x1, e, p1);
        }
        *p0 = power(x0, e);
        *p1 = power(x1, e);
        return true;
    }
    const uint32_t i0 = (b0 >> 16) & 127, i1 = (b1 >> 16) & 127;
    const int k0 = int((b0 + ((128u - kFirstRaisedEntry) << 16)) >> 23) - 127;
    const int k1 = int((b1 + ((128u - kFirstRaisedEntry) << 16)) >> 23) - 127;
    const uint32_t mb0 = (b0 & 0x007FFFFFu) | 0x3F800000u, mb1 = (b1 & 0x007FFFFFu) | 0x3F800000u;
    float m0, m1;
    std::memcpy(&m0, &mb0, sizeof m0);
    std::memcpy(&m1, &mb1, sizeof m1);
    const LogEntry &t0 = kLog2Table[i0], &t1 = kLog2Table[i1];
    const auto c = [](double v) { return _mm_set1_pd(v); };
    const __m128d r =
        _mm_sub_pd(_mm_mul_pd(_mm_setr_pd(double(m0), double(m1)), _mm_setr_pd(t0.invc, t1.invc)), c(1.0));
    const __m128d r2 = _mm_mul_pd(r, r);
    const __m128d inner = _mm_add_pd(_mm_add_pd(c(kLogC[2]), _mm_mul_pd(r, c(kLogC[3]))),
                                     _mm_mul_pd(r2, _mm_add_pd(c(kLogC[4]), _mm_mul_pd(r, c(kLogC[5])))));
    const __m128d p =
        _mm_mul_pd(r, _mm_add_pd(_mm_add_pd(c(kLogC[0]), _mm_mul_pd(r, c(kLogC[1]))), _mm_mul_pd(r2, inner)));
    const __m128d ey = _mm_mul_pd(
        c(double(e)), _mm_add_pd(_mm_add_pd(_mm_setr_pd(double(k0), double(k1)), _mm_setr_pd(t0.logc, t1.logc)), p));
    // Both lanes within [-151, 127), else the scalar steps (which give 0
    // below, the library's pow above).
    const __m128d inRange = _mm_and_pd(_mm_cmpge_pd(ey, c(-151.0)), _mm_cmplt_pd(ey, c(127.0)));
    if (_mm_movemask_pd(inRange) != 3) {
        if (Table) {
            return tablePower(x0, e, p0) && tablePower(x1, e, p1);
        }
        *p0 = power(x0, e);
        *p1 = power(x1, e);
        return true;
    }
    const __m128i jj = _mm_cvtpd_epi32(_mm_mul_pd(ey, c(64.0))); // rounded in the current (nearest) mode
    const int j0 = _mm_cvtsi128_si32(jj), j1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(jj, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128d f = _mm_sub_pd(ey, _mm_mul_pd(_mm_cvtepi32_pd(jj), c(1.0 / 64.0)));
    const __m128d f2 = _mm_mul_pd(f, f);
    const __m128d q =
        _mm_mul_pd(f, _mm_add_pd(_mm_add_pd(c(kExpC[0]), _mm_mul_pd(f, c(kExpC[1]))),
                                 _mm_mul_pd(f2, _mm_add_pd(_mm_add_pd(c(kExpC[2]), _mm_mul_pd(f, c(kExpC[3]))),
                                                           _mm_mul_pd(f2, c(kExpC[4]))))));
    const uint64_t s0 = uint64_t(1023 + (j0 >> 6)) << 52, s1 = uint64_t(1023 + (j1 >> 6)) << 52;
    double scale0, scale1;
    std::memcpy(&scale0, &s0, sizeof scale0);
    std::memcpy(&scale1, &s1, sizeof scale1);
    const __m128d T = _mm_setr_pd(kExp2Table[j0 & 63], kExp2Table[j1 & 63]);
    const __m128d d = _mm_mul_pd(_mm_add_pd(T, _mm_mul_pd(T, q)), _mm_setr_pd(scale0, scale1));
    const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(d, c(1.0 - kError))), hi = _mm_cvtpd_ps(_mm_mul_pd(d, c(1.0 + kError)));
    const int same = _mm_movemask_ps(_mm_cmpeq_ps(lo, hi));
    if (Table && (same & 3) != 3) {
        return false;
    }
    *p0 = (same & 1) ? _mm_cvtss_f32(lo) : libraryPower(x0, e);
    *p1 = (same & 2) ? _mm_cvtss_f32(_mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 1, 1, 1))) : libraryPower(x1, e);
    return true;
}
#endif

} // namespace lightpower

#endif
