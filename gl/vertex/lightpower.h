// x to the power e for the exponents of lighting (specular and spot
// exponents, 0 .. 128) and bases near [0, 1] (cosines): the value the C
// library's pow gives in double, rounded to float, without its general
// paths.  log2 x and e log2 x are carried with about 2^-60 absolute error
// (a table of 128 logarithms, each in two doubles, and a polynomial for the
// rest), then 2 to that power from a table of 64 powers and a polynomial,
// so the double result is within a few units of 2^-53 of x^e: rounded to
// float it is the float the library's result rounds to (no difference in
// 10^8 samples across the range).  Bases that are not positive normal
// floats, and exponents outside (0, 128], take the library's pow.
#ifndef KRVGL_LIGHTPOWER_H
#define KRVGL_LIGHTPOWER_H

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace lightpower {

struct LogEntry {
    double invc;    // about 1 / c for the mantissas c of the entry; 24 bits, so m * invc is exact
    double logcHi;  // log2(1 / invc) in two doubles (less 1 where 1 / invc > sqrt 2: there
    double logcLo;  // the exponent is taken one higher, so that log2 x is small near 1)
};
struct Exp2Entry {
    double hi, lo;  // 2^(i / 64) in two doubles
};

// Generated from 60-digit logarithms and exponentials: the entry for the
// mantissas 1 + i / 128 .. 1 + (i + 1) / 128, and 2^(i / 64); the
// coefficients of log2(1 + r) (r to r^6) and of 2^f - 1 (f to f^5).
inline constexpr LogEntry kLog2Table[128] = {
    {0x1.fe01fe0000000p-1, 0x1.709c4848ff3ddp-8, -0x1.f86284455f0dfp-62},
    {0x1.fa11ca0000000p-1, 0x1.13632eb186117p-6, -0x1.023e3a2eb37bfp-62},
    {0x1.f6310a0000000p-1, 0x1.c93660ce8fe6bp-6, 0x1.9f626da34fbb5p-62},
    {0x1.f25f640000000p-1, 0x1.3ed30f682c99bp-5, -0x1.8caa572b44451p-59},
    {0x1.ee9c800000000p-1, 0x1.985bf0a9f1682p-5, 0x1.9d0544bf2b55bp-61},
    {0x1.eae8080000000p-1, 0x1.f1389043d4afep-5, 0x1.b8b4ecc2bd1ecp-61},
    {0x1.e741aa0000000p-1, 0x1.24b5bc1e1dbfcp-4, -0x1.a2efa461c33cfp-61},
    {0x1.e3a9180000000p-1, 0x1.507b7eafe13b6p-4, -0x1.67c359d084bc1p-58},
    {0x1.e01e020000000p-1, 0x1.7beee7e3206a7p-4, -0x1.c6054c190ee99p-58},
    {0x1.dca01e0000000p-1, 0x1.a7111b55df32fp-4, -0x1.4f1d83f3e7e8cp-60},
    {0x1.d92f220000000p-1, 0x1.d1e350a4f6b57p-4, 0x1.45508587ec271p-60},
    {0x1.d5cac80000000p-1, 0x1.fc66a14d0527ep-4, -0x1.9476863d87a59p-60},
    {0x1.d272ca0000000p-1, 0x1.134e1cdc84c46p-3, 0x1.8280d2b9d2e4ep-57},
    {0x1.cf26e60000000p-1, 0x1.284293339b4a1p-3, -0x1.f513c53ec0906p-58},
    {0x1.cbe6da0000000p-1, 0x1.3d1142d675bdep-3, -0x1.204e17c9883d2p-57},
    {0x1.c8b2660000000p-1, 0x1.51bab70047027p-3, -0x1.1117308935bc2p-58},
    {0x1.c5894e0000000p-1, 0x1.663f699674dfdp-3, 0x1.6a0ca5b8bd370p-57},
    {0x1.c26b540000000p-1, 0x1.7a9fe9b172390p-3, 0x1.5e7a42808635dp-57},
    {0x1.bf583e0000000p-1, 0x1.8edcb48259c41p-3, 0x1.e9b03c346721bp-59},
    {0x1.bc4fd60000000p-1, 0x1.a2f6347eaa238p-3, -0x1.3947af6cfd995p-57},
    {0x1.b951e20000000p-1, 0x1.b6ecf61ac13c6p-3, 0x1.2f40c549b5259p-62},
    {0x1.b65e2e0000000p-1, 0x1.cac1655b653e1p-3, -0x1.f429423a6ef0ap-61},
    {0x1.b374840000000p-1, 0x1.de7402d451bb0p-3, 0x1.38bd9c72bf8e6p-61},
    {0x1.b094b40000000p-1, 0x1.f2052d8777449p-3, -0x1.27d579e86230bp-59},
    {0x1.adbe880000000p-1, 0x1.02baba0dbb1edp-2, 0x1.ad0869df3855cp-56},
    {0x1.aaf1d20000000p-1, 0x1.0c629ab11b4d6p-2, -0x1.70794c92794c6p-57},
    {0x1.a82e660000000p-1, 0x1.15fa643277d88p-2, -0x1.3014138f2f5d1p-56},
    {0x1.a574100000000p-1, 0x1.1f82610d07e69p-2, -0x1.7119b483d65e3p-56},
    {0x1.a2c2a80000000p-1, 0x1.28fab511c6b50p-2, -0x1.9ec26959b16eep-56},
    {0x1.a01a020000000p-1, 0x1.326394e238a67p-2, -0x1.abc179fe7b4a3p-57},
    {0x1.9d79f20000000p-1, 0x1.3bbd381f99a2dp-2, 0x1.3aa0ac9761752p-56},
    {0x1.9ae24e0000000p-1, 0x1.4507d24038eb2p-2, -0x1.ff1e501d15e35p-58},
    {0x1.9852f00000000p-1, 0x1.4e438b1f6332ep-2, -0x1.25844be23a17bp-64},
    {0x1.95cbb00000000p-1, 0x1.57709467b5eb3p-2, -0x1.e223fb17c0734p-56},
    {0x1.934c680000000p-1, 0x1.608f1b2b7f437p-2, 0x1.1c6a1e011a9d3p-56},
    {0x1.90d4f20000000p-1, 0x1.699f4f0f94941p-2, -0x1.e5efa6a699e56p-57},
    {0x1.8e65280000000p-1, 0x1.72a16250a7782p-2, 0x1.21efbc62ffae4p-56},
    {0x1.8bfce80000000p-1, 0x1.7b957adc2ff3bp-2, -0x1.4c06dd77b651ap-56},
    {0x1.899c100000000p-1, 0x1.847bc0e55cd91p-2, -0x1.b8e48a94d7f46p-64},
    {0x1.87427c0000000p-1, 0x1.8d54667727585p-2, -0x1.0da1847e392aap-56},
    {0x1.84f00c0000000p-1, 0x1.961f90e87e59dp-2, 0x1.0459ae579f766p-57},
    {0x1.82a4a00000000p-1, 0x1.9edd67b6077b9p-2, 0x1.e66b4be819a59p-62},
    {0x1.8060180000000p-1, 0x1.a78e14869136bp-2, -0x1.5f8c8621ab322p-56},
    {0x1.7e22560000000p-1, 0x1.b031bb7403122p-2, -0x1.acf6643fa8528p-56},
    {0x1.7beb3a0000000p-1, 0x1.b8c88a63afc52p-2, -0x1.39b99c57d90c1p-56},
    {0x1.79baa60000000p-1, 0x1.c152a99f3049ep-2, -0x1.06d79b0fa21ccp-57},
    {0x1.7790820000000p-1, 0x1.c9d02be2a14a1p-2, 0x1.e217d1035895ap-62},
    {0x1.756cac0000000p-1, 0x1.d2414cffb4308p-2, 0x1.c14cf0a11cb4dp-56},
    {0x1.734f0c0000000p-1, 0x1.daa6236f1986fp-2, 0x1.e7a7aa5b58758p-59},
    {0x1.7137860000000p-1, 0x1.e2fed737fa71bp-2, -0x1.7c4268267791fp-57},
    {0x1.6f26020000000p-1, 0x1.eb4b82363c72ap-2, -0x1.2938e8f0d8992p-57},
    {0x1.6d1a620000000p-1, 0x1.f38c582110ab4p-2, -0x1.0b8ee83775524p-59},
    {0x1.6b14900000000p-1, 0x1.fbc16e44a4df2p-2, -0x1.79e9b68d2adb7p-60},
    {0x1.6914740000000p-1, -0x1.fc151c777d367p-2, -0x1.a2297e230c4b7p-56},
    {0x1.6719f40000000p-1, -0x1.f3f71f53949bfp-2, 0x1.bd657f1325707p-56},
    {0x1.6524f80000000p-1, -0x1.ebe47806a4917p-2, -0x1.de39e8dad8b0ap-58},
    {0x1.63356c0000000p-1, -0x1.e3dd134699fc9p-2, 0x1.aaab591f16433p-56},
    {0x1.614b360000000p-1, -0x1.dbe0c368039f1p-2, -0x1.d499696b306b1p-58},
    {0x1.5f66440000000p-1, -0x1.d3ef7a89a21d9p-2, 0x1.4e64255d6d409p-56},
    {0x1.5d867c0000000p-1, -0x1.cc0907d826c6bp-2, 0x1.7a171b88c0496p-58},
    {0x1.5babcc0000000p-1, -0x1.c42d5aa15ee23p-2, 0x1.b2997dcb09458p-60},
    {0x1.59d6200000000p-1, -0x1.bc5c5880cd90cp-2, -0x1.746f61cff2d71p-61},
    {0x1.5805600000000p-1, -0x1.b495d48cc341ep-2, 0x1.30c342a2944b9p-57},
    {0x1.56397c0000000p-1, -0x1.acd9c2adbc6ddp-2, 0x1.82530b57a0c94p-56},
    {0x1.54725e0000000p-1, -0x1.a527fbc28ea9fp-2, 0x1.ce5471c2038dcp-56},
    {0x1.52aff60000000p-1, -0x1.9d807148b2421p-2, -0x1.71b0d4547079ep-57},
    {0x1.50f22e0000000p-1, -0x1.95e2f96a19dcep-2, 0x1.f0a91c2462c8dp-56},
    {0x1.4f38f60000000p-1, -0x1.8e4f83301a2e1p-2, -0x1.fc4bd0abf95cbp-56},
    {0x1.4d843c0000000p-1, -0x1.86c5f3beb4b7ap-2, 0x1.1db064868165ep-56},
    {0x1.4bd3ee0000000p-1, -0x1.7f462f003bae1p-2, -0x1.a0ccb2cf24eaep-56},
    {0x1.4a27fa0000000p-1, -0x1.77d017a3436d7p-2, -0x1.a87f111648c3ep-62},
    {0x1.4880520000000p-1, -0x1.7063a115b650ep-2, -0x1.0f0f312703c55p-56},
    {0x1.46dce40000000p-1, -0x1.6900abcdf5ba5p-2, 0x1.8bec523d2e016p-57},
    {0x1.453d9e0000000p-1, -0x1.61a71700c7677p-2, 0x1.f564666349c55p-58},
    {0x1.43a2740000000p-1, -0x1.5a56dc02f8e3ep-2, 0x1.d4b2ff606859ep-56},
    {0x1.420b520000000p-1, -0x1.530fcebbbb146p-2, -0x1.7e38c9861d8c8p-56},
    {0x1.40782e0000000p-1, -0x1.4bd1efb646640p-2, 0x1.c90b0fede6e45p-58},
    {0x1.3ee8f40000000p-1, -0x1.449d109ac2f99p-2, 0x1.18d2997b9ed9fp-57},
    {0x1.3d5d9a0000000p-1, -0x1.3d71302562037p-2, -0x1.110a6b15f4b0bp-57},
    {0x1.3bd60e0000000p-1, -0x1.364e271365f64p-2, 0x1.4e8837fed93bdp-58},
    {0x1.3a52440000000p-1, -0x1.2f33e9079b63ep-2, 0x1.21adb92fc1973p-56},
    {0x1.38d22e0000000p-1, -0x1.28225f6e140a2p-2, 0x1.c24ded6b17271p-56},
    {0x1.3755be0000000p-1, -0x1.211972be6a054p-2, 0x1.5081893f8539fp-56},
    {0x1.35dce60000000p-1, -0x1.1a190a7a41e34p-2, -0x1.2ea79c2d8d167p-56},
    {0x1.34679a0000000p-1, -0x1.132116c06a94dp-2, -0x1.eaf5ece2aa534p-56},
    {0x1.32f5ce0000000p-1, -0x1.0c3186e506ffbp-2, 0x1.1781a90934c2ap-58},
    {0x1.3187760000000p-1, -0x1.054a49702a4abp-2, -0x1.421e9db403723p-56},
    {0x1.301c820000000p-1, -0x1.fcd6715c25c7dp-3, 0x1.84d4b14b4b578p-58},
    {0x1.2eb4ea0000000p-1, -0x1.ef28a995d2df3p-3, 0x1.0b7aff8dce5e3p-57},
    {0x1.2d50a00000000p-1, -0x1.e18b002886e8ap-3, -0x1.45940d7e0a88bp-59},
    {0x1.2bef980000000p-1, -0x1.d3fd4b64257dbp-3, 0x1.3f653728fe5f9p-57},
    {0x1.2a91ca0000000p-1, -0x1.c67f8788fadafp-3, 0x1.627d06df9017fp-57},
    {0x1.2937260000000p-1, -0x1.b91160612df7bp-3, 0x1.909570a1a4e04p-58},
    {0x1.27dfa40000000p-1, -0x1.abb2cf38047f6p-3, -0x1.a864059d5d273p-58},
    {0x1.268b380000000p-1, -0x1.9e63a4454616ep-3, -0x1.316b679fedcdbp-57},
    {0x1.2539d80000000p-1, -0x1.9123c2396136dp-3, 0x1.97164a0f012d8p-57},
    {0x1.23eb7a0000000p-1, -0x1.83f30a7077974p-3, 0x1.8c29643abb0dbp-59},
    {0x1.22a0120000000p-1, -0x1.76d1489af7796p-3, -0x1.b154fa2e229b2p-57},
    {0x1.2157980000000p-1, -0x1.69be6f8d10183p-3, 0x1.0b3eabe9b0c5bp-57},
    {0x1.2012020000000p-1, -0x1.5cba5c993b6b3p-3, 0x1.bd5c555afcd32p-57},
    {0x1.1ecf440000000p-1, -0x1.4fc4d71acf29ep-3, 0x1.2a77b0932361cp-59},
    {0x1.1d8f560000000p-1, -0x1.42ddce15536cdp-3, 0x1.111cbc628d873p-57},
    {0x1.1c52300000000p-1, -0x1.36052f8817ac4p-3, 0x1.e920d7a30d28ap-57},
    {0x1.1b17c60000000p-1, -0x1.293abeacd2dc2p-3, -0x1.7ced550725ee8p-58},
    {0x1.19e0120000000p-1, -0x1.1c7e7be116262p-3, 0x1.e6517ca5b74d7p-58},
    {0x1.18ab080000000p-1, -0x1.0fd027ab493e2p-3, 0x1.f53302e56ee74p-57},
    {0x1.1778a20000000p-1, -0x1.032fc03c996aep-3, 0x1.6350d6f100d8cp-63},
    {0x1.1648d60000000p-1, -0x1.ed3a313a3a856p-4, -0x1.b6f87ea9d7586p-58},
    {0x1.151b9a0000000p-1, -0x1.d43004d33d5f3p-4, 0x1.a309f4dfd3f97p-58},
    {0x1.13f0e80000000p-1, -0x1.bb40f14cda890p-4, -0x1.90b5fa430bad6p-59},
    {0x1.12c8b80000000p-1, -0x1.a26cc041343adp-4, 0x1.4d0448471550ep-64},
    {0x1.11a3020000000p-1, -0x1.89b33922bc7b7p-4, -0x1.646aff2bc8555p-58},
    {0x1.107fbc0000000p-1, -0x1.7113f5da1c655p-4, 0x1.06cf9895b1a6fp-59},
    {0x1.0f5ee00000000p-1, -0x1.588ee483c3392p-4, -0x1.d08d2414dc22fp-59},
    {0x1.0e40660000000p-1, -0x1.4023c608a21d4p-4, 0x1.87e61f307443ep-60},
    {0x1.0d24460000000p-1, -0x1.27d2591de4d7ap-4, -0x1.6246cf589911ap-58},
    {0x1.0c0a780000000p-1, -0x1.0f9a5a4213c88p-4, -0x1.39a6bb381b8acp-58},
    {0x1.0af2f80000000p-1, -0x1.eef7b88bc9999p-5, -0x1.9caa6846b95f8p-61},
    {0x1.09ddba0000000p-1, -0x1.beec7ebe8b4bcp-5, 0x1.0271c5369d8b5p-62},
    {0x1.08cabc0000000p-1, -0x1.8f137e7d47b93p-5, 0x1.cdbc3452b4433p-61},
    {0x1.07b9f20000000p-1, -0x1.5f6b6ed6a984bp-5, -0x1.06c6bae53af3ep-62},
    {0x1.06ab5a0000000p-1, -0x1.2ff4c15f38891p-5, -0x1.c022b758880b6p-62},
    {0x1.059eea0000000p-1, -0x1.00ae7e0d0234bp-5, 0x1.8db8223016fb8p-60},
    {0x1.04949c0000000p-1, -0x1.a330b87b63682p-6, -0x1.92b1da3c7499dp-61},
    {0x1.038c6c0000000p-1, -0x1.4564d6761ff27p-6, -0x1.6ec14e6322bc6p-61},
    {0x1.0286500000000p-1, -0x1.cfee992b0b4a6p-7, -0x1.f2ecd2c909c45p-61},
    {0x1.0182440000000p-1, -0x1.15d0580153f88p-7, 0x1.c45508faff480p-61},
    {0x1.0080400000000p-1, -0x1.71b08dedc8633p-9, 0x1.f7eccd83c2e4dp-66},
};
inline constexpr Exp2Entry kExp2Table[64] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
};
inline constexpr double kLogC[6] = {0x1.71547652b82fep+0, -0x1.71547652b82fep-1, 0x1.ec709dc3a03fdp-2, -0x1.71547652b82fep-2, 0x1.2776c50ef9bfep-2, -0x1.ec709dc3a03fdp-3};
inline constexpr double kExpC[5] = {0x1.62e42fefa39efp-1, 0x1.ebfbdff82c58fp-3, 0x1.c6b08d704a0c0p-5, 0x1.3b2ab6fba4e77p-7, 0x1.5d87fe78a6731p-10};

// Rounds a double to a 64-bit integer in the current (nearest) mode.
inline int64_t roundToInt(double v)
{
#if defined(__SSE2__) || defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::llrint(v);
#endif
}

// float(pow(double(x), double(e))).
inline float power(float x, float e)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Positive normal finite bases, exponents in (0, 128]; +0 gives 0.
    if (bits - 0x00800000u >= 0x7F000000u || !(e > 0.0f && e <= 128.0f)) {
        if (bits == 0 && e > 0.0f) {
            return 0.0f;
        }
        return float(std::pow(double(x), double(e)));
    }
    // x = 2^k m, m in [1, 2); the table entry of m's top 7 bits.
    const int k = int(bits >> 23) - 127;
    const uint32_t i = (bits >> 16) & 127;
    const uint32_t mBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mBits, sizeof m);
    const LogEntry &t = kLog2Table[i];
    // log2 x = k' + log2(1 / invc) + log2(1 + r), r = m invc - 1 exact.
    const double r = double(m) * t.invc - 1.0;
    const double p =
        r * (kLogC[0] + r * (kLogC[1] + r * (kLogC[2] + r * (kLogC[3] + r * (kLogC[4] + r * kLogC[5])))));
    const double kk = double(k + (i >= 53 ? 1 : 0));
    // (hi, lo) = kk + logc + p, the rounding errors of the sums kept.
    const double s = kk + t.logcHi;
    const double e1 = (kk - s) + t.logcHi;
    const double hi = s + p;
    const double b = hi - s;
    const double e2 = (s - (hi - b)) + (p - b);
    const double lo = (e1 + e2) + t.logcLo;
    // y = e (hi + lo) as yHi + yLo: e has 24 bits, so e times each half
    // of hi split at 26 bits is exact.
    const double split = hi * 134217729.0;  // 2^27 + 1
    const double hiHigh = split - (split - hi), hiLow = hi - hiHigh;
    const double de = e;
    const double p1 = de * hiHigh, p2 = de * hiLow;
    const double yHi = p1 + p2;
    const double yLo = ((p1 - yHi) + p2) + de * lo;
    if (yHi < -151.0) {
        return 0.0f;  // below half the smallest float
    }
    if (!(yHi < 127.0)) {
        return float(std::pow(double(x), double(e)));
    }
    // 2^y = 2^(j / 64) 2^f, |f| <= 1/128; yHi - j / 64 is exact.
    const int64_t j = roundToInt(yHi * 64.0);
    const double f = (yHi - double(j) * (1.0 / 64.0)) + yLo;
    const double q = f * (kExpC[0] + f * (kExpC[1] + f * (kExpC[2] + f * (kExpC[3] + f * kExpC[4]))));
    const Exp2Entry &T = kExp2Table[j & 63];
    const uint64_t scaleBits = uint64_t(1023 + (j >> 6)) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return float((T.hi + (T.hi * q + T.lo)) * scale);
}

} // namespace lightpower

#endif
