// KRV_OGL_DEBUG categories, KRV_OGL_HINT words and the debug printer.
// Each variable is read once, the first time it is needed.
#include "glcontext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct EnvCache {
    const char *name;
    bool read;
    const char *value;

    const char *get()
    {
        if (!read) {
            value = std::getenv(name);
            read = true;
        }
        return value;
    }
};

EnvCache dprintfDebug{"KRV_OGL_DEBUG", false, nullptr};
EnvCache testDebug{"KRV_OGL_DEBUG", false, nullptr};
EnvCache hints{"KRV_OGL_HINT", false, nullptr};

} // namespace

extern "C" {

GLint __gl_flg_debug = 0;

// 1 when `word` is one of the ':'-separated pieces of `value` (or, with
// allMatches, when a piece is "ALL").
GLint __glMatchWord(const char *value, const char *word, GLint allMatches)
{
    if (!value) {
        return 0;
    }
    size_t wlen = std::strlen(word);
    const char *piece = value;
    for (;;) {
        const char *end = std::strchr(piece, ':');
        size_t len = end ? size_t(end - piece) : std::strlen(piece);
        if ((len == wlen && std::strncmp(piece, word, len) == 0) ||
            (allMatches && len == 3 && std::strncmp(piece, "ALL", 3) == 0)) {
            return 1;
        }
        if (!end) {
            return 0;
        }
        piece = end + 1;
    }
}

void __glDprintf(const char *category, const char *fmt, ...)
{
    if (!__glMatchWord(dprintfDebug.get(), category, 1)) {
        return;
    }
    std::printf("KRV OpenGL Debug %s: ", category);
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::printf("\n");
    std::fflush(stdout);
}

GLint __glTestDebug(const char *category)
{
    return __glMatchWord(testDebug.get(), category, 1);
}

GLint __glTestExternalHint(const char *word)
{
    return __glMatchWord(hints.get(), word, 0);
}

GLint __glGetRenderXimageHint(void)
{
    return __glTestExternalHint("X_RENDERING") ? 1 : 2;
}

// The hint words are read once: the answers below, which the image back
// end's picker asks after every state change, are kept from the first.
GLint __glGetSyncXimgAfterPrimHint(void)
{
    static const GLint answer = (__glTestExternalHint("XSYNC_PRIMS") && __glTestExternalHint("X_RENDERING")) ? 1 : 0;
    return answer;
}

GLint __glGetSyncXimgBeforeMakeCurHint(void)
{
    static const GLint answer = (__glTestExternalHint("XSYNC_MAKECUR") && __glTestExternalHint("X_RENDERING")) ? 1 : 0;
    return answer;
}

GLint __glGetLeoLightHint(GLboolean *flag)
{
    *flag = __glTestExternalHint("LEO_LIGHT") ? 1 : 0;
    return 1;
}

GLint __glGetWideLineHint(GLboolean *flag)
{
    *flag = __glTestExternalHint("LEO_WIDE_LINES") ? 1 : 0;
    return 1;
}

GLint __glGetDontFlipNormalsHint(GLboolean *flag)
{
    *flag = __glTestExternalHint("LEO_DONT_FLIP_NORMALS") ? 1 : 0;
    return 1;
}

} // extern "C"
