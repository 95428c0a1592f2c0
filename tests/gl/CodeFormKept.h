// Puts back, however a test ends, the code form it found: the twins
// compiled for processors with AVX2 or the baseline (__glWideStores),
// which the test may switch to compare the two.
#ifndef GLIMMORA_TESTS_GL_CODEFORMKEPT_H
#define GLIMMORA_TESTS_GL_CODEFORMKEPT_H

#include "glcore.h"

struct CodeFormKept {
    bool wide = __glWideStores;
    CodeFormKept() = default;
    CodeFormKept(const CodeFormKept &) = delete;
    CodeFormKept &operator=(const CodeFormKept &) = delete;
    ~CodeFormKept() { __glWideStores = wide; }
};

#endif
