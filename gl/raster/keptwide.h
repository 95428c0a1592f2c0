// The kept fill's steps of four doubles or eight floats in one register,
// for its code compiled for AVX2 (keptfill.cpp): roundings, maxima and
// minima, the tame test's comparisons and the lanes taken as integers.
// Always inlined into the functions compiled for AVX2; like widevec.h,
// they use no intrinsics beyond SSE2 (generic vectors, and an instruction
// of inline assembly where GCC would make a step of several).
#ifndef KRVGL_KEPTWIDE_H
#define KRVGL_KEPTWIDE_H

#include <cstdint>

#include "widevec.h"

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>

namespace keptwide {

using widevec::Doubles4;

typedef double Doubles2 __attribute__((vector_size(16)));
typedef int Ints4 __attribute__((vector_size(16)));

// The code for AVX2's roundings of four doubles (vroundpd): RoundDown to
// the integer below, else toward zero.  (GCC is given the one
// instruction; clang, which takes no 32-byte operand of inline assembly in
// the shared bodies, the rounding of each lane, which it makes one.)
template <bool RoundDown>
[[gnu::always_inline]] inline Doubles4 roundWide(Doubles4 v)
{
#if defined(__clang__)
    if constexpr (RoundDown) {
        return Doubles4{__builtin_floor(v[0]), __builtin_floor(v[1]), __builtin_floor(v[2]), __builtin_floor(v[3])};
    } else {
        return Doubles4{__builtin_trunc(v[0]), __builtin_trunc(v[1]), __builtin_trunc(v[2]), __builtin_trunc(v[3])};
    }
#else
    Doubles4 r;
    asm("vroundpd %2, %1, %0" : "=x"(r) : "x"(v), "i"(RoundDown ? 9 : 11));
    return r;
#endif
}

// _mm_max_pd and _mm_min_pd of four lanes: the second operand where either
// is NaN.
[[gnu::always_inline]] inline Doubles4 maxWide(Doubles4 a, Doubles4 b)
{
    return a > b ? a : b;
}
[[gnu::always_inline]] inline Doubles4 minWide(Doubles4 a, Doubles4 b)
{
    return a < b ? a : b;
}

// The tame test's comparisons of the code for AVX2, eight floats or four
// doubles at a time: all bits of a lane set where !(a <= b) (a the greater
// or either NaN), as the one instruction each; and whether any bit of v is
// set.
typedef long long Longs4 __attribute__((vector_size(32)));
typedef int Ints8 __attribute__((vector_size(32)));
typedef float Floats8 __attribute__((vector_size(32)));
[[gnu::always_inline]] inline Longs4 notAtMost(Doubles4 a, const Doubles4 &b)
{
#if defined(__clang__)
    return Longs4(~(a <= b));
#else
    Longs4 r;
    asm("vcmpnlepd %2, %1, %0" : "=x"(r) : "x"(a), "m"(b));
    return r;
#endif
}
[[gnu::always_inline]] inline Ints8 notAtMost(Floats8 a, const Floats8 &b)
{
#if defined(__clang__)
    return Ints8(~(a <= b));
#else
    Ints8 r;
    asm("vcmpnleps %2, %1, %0" : "=x"(r) : "x"(a), "m"(b));
    return r;
#endif
}
[[gnu::always_inline]] inline bool anySet(Ints8 v)
{
#if defined(__clang__)
    const Ints4 either = __builtin_shufflevector(v, v, 0, 1, 2, 3) | __builtin_shufflevector(v, v, 4, 5, 6, 7);
    return _mm_movemask_epi8(__m128i(either)) != 0;
#else
    bool nonzero;
    asm("vptest %1, %1" : "=@ccnz"(nonzero) : "x"(v));
    return nonzero;
#endif
}

// Lane K of v as an integer, truncated (cvttsd2si).
template <int K>
[[gnu::always_inline]] inline int64_t truncatedLane(Doubles4 v)
{
    const Doubles2 pair = K < 2 ? __builtin_shufflevector(v, v, 0, 1) : __builtin_shufflevector(v, v, 2, 3);
    const __m128d x = K % 2 ? _mm_unpackhi_pd(__m128d(pair), __m128d(pair)) : __m128d(pair);
    return _mm_cvttsd_si64(x);
}

} // namespace keptwide

#endif

#endif
