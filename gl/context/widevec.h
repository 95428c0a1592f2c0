// Four doubles in one 256-bit register, for the code compiled for AVX2
// (__glWideStores: the kept fill's and the run validation's twins), where
// four channels' (or coordinates') double steps go through one register
// instead of two.  Each lane is the same IEEE operation as in two-lane
// code, so the same values.  The helpers are always inlined into the
// functions compiled for AVX2 (the bodies they are written in are shared
// with the baseline code, so they use no intrinsics beyond SSE2: generic
// vectors, and an instruction of inline assembly where GCC would make a
// step of several).
#ifndef KRVGL_WIDEVEC_H
#define KRVGL_WIDEVEC_H

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>

#if defined(__GNUC__)
// The helpers are always inlined: how a 32-byte vector would be passed
// without AVX does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace widevec {

typedef double Doubles4 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));
// Four doubles read from where only 8-byte alignment is known (and which
// may hold them as another type).
typedef double UnalignedDoubles4 __attribute__((vector_size(32), aligned(8), __may_alias__));

// (widen and broadcast: one instruction each, where GCC would make each
// half and join them; only the code for AVX2 uses them.)
[[gnu::always_inline]] inline Doubles4 widen(__m128 v)
{
#if defined(__clang__)
    return __builtin_convertvector(Floats4(v), Doubles4);
#else
    Doubles4 r;
    asm("vcvtps2pd %1, %0" : "=x"(r) : "x"(v));
    return r;
#endif
}

// The four floats at p (any alignment) in double, read by the instruction
// that widens them.
[[gnu::always_inline]] inline Doubles4 widenFrom(const float *p)
{
#if defined(__clang__)
    return __builtin_convertvector(Floats4(_mm_loadu_ps(p)), Doubles4);
#else
    struct Four {
        float f[4];
    };
    Doubles4 r;
    asm("vcvtps2pd %1, %0" : "=x"(r) : "m"(*reinterpret_cast<const Four *>(p)));
    return r;
#endif
}

[[gnu::always_inline]] inline __m128 narrow(Doubles4 v)
{
    return __m128(__builtin_convertvector(v, Floats4));
}

[[gnu::always_inline]] inline Doubles4 broadcast(double s)
{
#if defined(__clang__)
    return Doubles4{s, s, s, s};
#else
    Doubles4 r;
    asm("vbroadcastsd %1, %0" : "=x"(r) : "x"(s));
    return r;
#endif
}

// The double at p in all four lanes (one instruction that reads it).
[[gnu::always_inline]] inline Doubles4 broadcastFrom(const double *p)
{
#if defined(__clang__)
    const double s = *p;
    return Doubles4{s, s, s, s};
#else
    Doubles4 r;
    asm("vbroadcastsd %1, %0" : "=x"(r) : "m"(*p));
    return r;
#endif
}

// The four doubles at p (any 8-byte alignment).
[[gnu::always_inline]] inline Doubles4 load(const double *p)
{
    return *reinterpret_cast<const UnalignedDoubles4 *>(p);
}

// Element K of v in all four lanes.
template <int K>
[[gnu::always_inline]] inline Doubles4 lane(Doubles4 v)
{
    return __builtin_shufflevector(v, v, K, K, K, K);
}

// a[0] + a[1] in element 0 (element 1 not to be read): one horizontal add,
// which picks the NaN of a NaN sum as the scalar add of a[0] and a[1] does
// (a[0]'s where both are NaNs).
[[gnu::always_inline]] inline __m128d pairSum(__m128d a)
{
#if defined(__clang__)
    return _mm_add_sd(a, _mm_unpackhi_pd(a, a));
#else
    __m128d r;
    asm("vhaddpd %1, %1, %0" : "=x"(r) : "x"(a));
    return r;
#endif
}

// a[0] + a[1], b[0] + b[1], a[2] + a[3], b[2] + b[3]: one horizontal add
// (each sum's NaN as pairSum picks it).
[[gnu::always_inline]] inline Doubles4 pairSums(Doubles4 a, Doubles4 b)
{
#if defined(__clang__)
    return __builtin_shufflevector(a, b, 0, 4, 2, 6) + __builtin_shufflevector(a, b, 1, 5, 3, 7);
#else
    Doubles4 r;
    asm("vhaddpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
    return r;
#endif
}

// Elements 0 and 1 (low), 2 and 3 (high) of v.
[[gnu::always_inline]] inline __m128d low(Doubles4 v)
{
    return __m128d(__builtin_shufflevector(v, v, 0, 1));
}
[[gnu::always_inline]] inline __m128d high(Doubles4 v)
{
    return __m128d(__builtin_shufflevector(v, v, 2, 3));
}

// (a[0] + a[1]) + a[2] in element 0 (element 1 not to be read): a dot
// product's sum, from its products.
[[gnu::always_inline]] inline __m128d sumOfThree(Doubles4 a)
{
    return _mm_add_sd(pairSum(low(a)), high(a));
}

// (a[0] + a[1]) + a[2] and (b[0] + b[1]) + b[2] in the two elements: two
// dot products' sums side by side (the fourth elements are not read).
[[gnu::always_inline]] inline __m128d sumsOfThree(Doubles4 a, Doubles4 b)
{
    return _mm_add_pd(low(pairSums(a, b)), high(__builtin_shufflevector(a, b, 0, 4, 2, 6)));
}

} // namespace widevec

#endif

#endif
