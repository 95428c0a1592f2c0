// Which code the pipeline's twins run (the kept fills, the run validations
// of lighting, the list replay's vertex runs, the one-coloured spans and
// the clears): the code compiled for AVX2 where the processor has it,
// else the code of the build's baseline.
#include <cstdlib>
#include <cstring>

#include "glcontext.h"

extern "C" {

// AVX2 with BMI1 and BMI2 (the one-coloured spans' 32-byte integer stores
// need AVX2, the code compiled for __GL_WIDE_CODE all three; the clears
// need only AVX), unless GLIMMORA_GL_BASELINE is set (to anything but ""
// or "0"): the baseline code then runs on any processor, as on one
// without AVX2.  Read once, at start.
bool __glWideStores = [] {
    const char *baseline = std::getenv("GLIMMORA_GL_BASELINE");
    if (baseline && *baseline && std::strcmp(baseline, "0") != 0) {
        return false;
    }
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}();

} // extern "C"
