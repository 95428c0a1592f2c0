#ifndef GLIMMORA_SBBASIC_H
#define GLIMMORA_SBBASIC_H

// Basic definitions shared by every class of the toolkit.

#include <cstddef>
#include <cstdint>

// Boolean results of the toolkit are plain ints holding TRUE or FALSE.
typedef int SbBool;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// printf-style argument checking for the formatting posts.
#if defined(__GNUC__)
#define SB_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define SB_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

#endif
