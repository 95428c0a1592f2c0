#!/usr/bin/env bash
# The baseline-code check fails on an object whose baseline functions hold
# planted AVX, FMA and BMI instructions, names exactly those functions, and
# lets the same instructions pass in twins compiled for AVX2 (a function
# named ...Wide, a member of a class Wide, a function named ...Avx).
#   baseline_code_planted.sh CHECK_SCRIPT CXX_COMPILER
set -euo pipefail
check=${1:?check script}
cxx=${2:?C++ compiler}
dir=$(mktemp -d "${TMPDIR:-/tmp}/baseline-code.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cat >"$dir/planted.cpp" <<'CPP'
namespace {
struct Wide {
    [[gnu::target("avx2,fma"), gnu::noinline]] static void step(double *p)
    {
        asm volatile("vmovupd (%0), %%ymm0\n\tvfmadd231pd %%ymm0, %%ymm0, %%ymm0\n\tvmovupd %%ymm0, (%0)"
                     :
                     : "r"(p)
                     : "memory", "xmm0");
    }
};
} // namespace

[[gnu::target("avx2,bmi,bmi2"), gnu::noinline]] unsigned fillRowsWide(unsigned a, unsigned b)
{
    unsigned r;
    asm("andn %2, %1, %0" : "=r"(r) : "r"(a), "r"(b));
    asm volatile("vzeroupper");
    return r;
}

[[gnu::target("avx"), gnu::noinline]] void fillWordsAvx(float *p)
{
    asm volatile("vbroadcastss (%0), %%ymm1\n\tvmovups %%ymm1, (%0)" : : "r"(p) : "memory", "xmm1");
}

// Baseline functions: each holds one instruction it may not.
[[gnu::noinline]] void addFour(double *p)
{
    asm volatile("vaddpd %%ymm0, %%ymm0, %%ymm0" : : "r"(p) : "memory", "xmm0");
}

[[gnu::noinline]] void fusedStep(double *p)
{
    asm volatile("vfmadd231sd %%xmm1, %%xmm1, %%xmm0" : : "r"(p) : "memory", "xmm0", "xmm1");
}

[[gnu::noinline]] unsigned shiftBits(unsigned a, unsigned b)
{
    unsigned r;
    asm("shlx %2, %1, %0" : "=r"(r) : "r"(a), "r"(b));
    return r;
}

namespace WideStores {
// A namespace whose name only begins so is no twin.
[[gnu::noinline]] unsigned lowBit(unsigned a)
{
    unsigned r;
    asm("blsi %1, %0" : "=r"(r) : "r"(a));
    return r;
}
} // namespace WideStores

// Plain SSE2 code passes.
[[gnu::noinline]] double sum(const double *p)
{
    double r;
    asm("movsd (%1), %0\n\taddsd 8(%1), %0" : "=x"(r) : "r"(p));
    return r;
}

void use(double *p, float *f)
{
    Wide::step(p);
    fillWordsAvx(f);
    addFour(p);
    fusedStep(p);
    p[0] = sum(p) + fillRowsWide(1, 2) + shiftBits(3, 4) + WideStores::lowBit(5);
}
CPP
"$cxx" -std=c++20 -O2 -c "$dir/planted.cpp" -o "$dir/planted.o"
printf 'double clean(double x) { return x * 2.0; }\n' >"$dir/clean.cpp"
"$cxx" -std=c++20 -O2 -c "$dir/clean.cpp" -o "$dir/clean.o"

# A clean object passes.
"$check" "$dir/clean.o" >/dev/null || { echo "the check failed a clean object"; exit 1; }
# A missing object fails.
if "$check" "$dir/none.o" >/dev/null; then
  echo "the check passed a missing object"
  exit 1
fi

printf '%s\n%s\n' "$dir/clean.o" "$dir/planted.o" >"$dir/list"
if out=$("$check" -l "$dir/list"); then
  echo "the check passed planted instructions:"
  echo "$out"
  exit 1
fi
echo "$out"
got=$(grep -F "$dir/planted.o: " <<<"$out" | sed -E 's|^[^:]*: ||; s|\(.*: |: |' | LC_ALL=C sort)
expected='WideStores::lowBit: blsi
addFour: vaddpd
fusedStep: vfmadd231sd
shiftBits: shlx'
[ "$got" = "$expected" ] || { printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$got"; exit 1; }
