// The tables of lightpower.h are the ones gl/tools/lightpowertables.cpp
// computes: the same bits, and the same text, as the program
// lightpower_tables prints them.  The computation itself is checked against
// values known otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "TestFiles.h"
#include "lightpower.h"
#include "lightpowertables.h"

namespace {

uint64_t bitsOf(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

TEST(LightPowerTables, TheHeadersTablesAreTheComputedOnesBitForBit)
{
    const lightpowertables::Tables t = lightpowertables::compute();
    for (int i = 0; i < 128; i++) {
        EXPECT_EQ(bitsOf(lightpower::kLog2Table[i].invc), bitsOf(t.invc[i])) << "invc " << i;
        EXPECT_EQ(bitsOf(lightpower::kLog2Table[i].logc), bitsOf(t.logc[i])) << "logc " << i;
    }
    EXPECT_EQ(lightpower::kFirstRaisedEntry, t.firstRaised);
    for (int j = 0; j < 64; j++) {
        EXPECT_EQ(bitsOf(lightpower::kExp2Table[j]), bitsOf(t.exp2[j])) << "exp2 " << j;
    }
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(bitsOf(lightpower::kLogC[k]), bitsOf(t.logC[k])) << "logC " << k;
    }
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(bitsOf(lightpower::kExpC[k]), bitsOf(t.expC[k])) << "expC " << k;
    }
}

TEST(LightPowerTables, TheHeaderHoldsTheProgramsTextVerbatim)
{
    const std::string header = glimmora_test::readFile(glimmora_test::sourceDir() + "/gl/vertex/lightpower.h");
    const std::string text = lightpowertables::write(lightpowertables::compute());
    ASSERT_FALSE(header.empty());
    EXPECT_NE(header.find(text), std::string::npos) << text;
}

// Values known without the fixed-point series: correctly rounded square
// roots, exact quotients, and the defining properties of each entry.
TEST(LightPowerTables, TheComputedValuesAgreeWithOutsideAnswers)
{
    const lightpowertables::Tables t = lightpowertables::compute();
    EXPECT_EQ(t.exp2[0], 1.0);
    EXPECT_EQ(bitsOf(t.exp2[32]), bitsOf(std::sqrt(2.0))); // sqrt is correctly rounded
    for (int i = 0; i < 128; i++) {
        // invc is 24 bits, within half a unit of its 24th bit of 1 / c at
        // the middle of the entry's mantissas.
        const double c = 1.0 + (i + 0.5) / 128.0, m = std::ldexp(t.invc[i], 24);
        EXPECT_EQ(m, std::floor(m)) << i;
        EXPECT_LE(std::fabs(m - std::ldexp(1.0, 24) / c), 0.5) << i;
        // 1 / invc above sqrt 2 exactly from the first raised entry on.
        EXPECT_EQ(1.0 / t.invc[i] > std::sqrt(2.0), i >= int(t.firstRaised)) << i;
        // logc within a few units of log2 of the same quotient.
        const double expected = std::log2(1.0 / t.invc[i]) - (i >= int(t.firstRaised) ? 1.0 : 0.0);
        EXPECT_NEAR(t.logc[i], expected, 1e-15) << i;
    }
    // log2(1 + r) = r / ln 2 - r^2 / (2 ln 2) + ...: the second coefficient
    // is the first halved, exactly; 2^f - 1 = f ln 2 + (f ln 2)^2 / 2 + ...
    EXPECT_EQ(t.logC[1], -t.logC[0] / 2);
    const double ln2 = std::log(2.0);
    double factorial = 1.0;
    for (int k = 0; k < 6; k++) {
        EXPECT_NEAR(t.logC[k], (k % 2 ? -1.0 : 1.0) / ((k + 1) * ln2), 1e-16) << k;
        if (k < 5) {
            factorial *= k + 1;
            EXPECT_NEAR(t.expC[k], std::pow(ln2, k + 1) / factorial, 1e-16) << k;
        }
    }
}

} // namespace
