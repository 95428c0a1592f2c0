// The tables of gl/vertex/lightpower.h, computed: the logarithms, the powers
// of 2 and the polynomial coefficients, each the double nearest to its
// exact value, worked out in fixed point to 288 fraction bits (about 86
// digits).  The program lightpower_tables prints them as the header holds
// them; a GL unit test checks that the header's tables are these, bit for
// bit and character for character.
#ifndef KRVGL_LIGHTPOWERTABLES_H
#define KRVGL_LIGHTPOWERTABLES_H

#include <cstdint>
#include <string>

namespace lightpowertables {

struct Tables {
    // The logarithm table: for the mantissas 1 + i / 128 .. 1 + (i + 1) / 128,
    // invc, 1 / (1 + (i + 0.5) / 128) rounded to 24 bits, and logc,
    // log2(1 / invc), less 1 where 1 / invc > sqrt 2.
    double invc[128], logc[128];
    // The first entry whose 1 / invc is above sqrt 2.
    uint32_t firstRaised;
    // 2^(j / 64).
    double exp2[64];
    // The coefficients of log2(1 + r), r to r^6: (-1)^k / ((k + 1) ln 2).
    double logC[6];
    // The coefficients of 2^f - 1, f to f^5: (ln 2)^(k + 1) / (k + 1)!.
    double expC[5];
};

Tables compute();

// The tables as C++ text, exactly as lightpower.h holds them.
std::string write(const Tables &t);

} // namespace lightpowertables

#endif
