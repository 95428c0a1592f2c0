// KRV_OGL_DEBUG categories, KRV_OGL_HINT words, the debug printer, and the
// visual configurations edited by hints.  Each case runs in a child process,
// because both variables are read once per process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestFiles.h"
#include "glcontext.h"
#include "glxconfig.h"

using ::testing::ExitedWithCode;

namespace {

// A null argument removes the variable instead of setting it to an empty string, so a value
// inherited from the shell that runs the tests cannot leak into a case. Call it in the child
// before the first debug or hint query, since later changes are not seen.
void setVars(const char *debug, const char *hint)
{
    if (debug) {
        setenv("KRV_OGL_DEBUG", debug, 1);
    } else {
        unsetenv("KRV_OGL_DEBUG");
    }
    if (hint) {
        setenv("KRV_OGL_HINT", hint, 1);
    } else {
        unsetenv("KRV_OGL_HINT");
    }
}

} // namespace

// This calls the matcher directly and needs no child process, because the value is passed in and
// not read from the environment. Words are separated by colons and compared whole and
// case-sensitively: "DIAGX:DGA" matches "DGA" through its second word, while "DIA" does not match
// "DIAG". Empty words, as in "A::B", are skipped over.
TEST(GLDebugWords, MatchingRule)
{
    struct Case {
        const char *value;
        const char *word;
        // When this is 1, the word ALL in the value matches as well. With 0 it is just another
        // word, so "ALL" does not match "LEO".
        int all;
        int expected;
    } cases[] = {
        {"DIAG:", "DIAG", 1, 1},
        {"diag", "DIAG", 1, 0},
        {"ALL", "FBIO", 1, 1},
        {"ALL", "LEO", 0, 0},
        {"LEO", "LEO_LIGHT", 0, 0},
        {"LEO_LIGHT", "LEO", 0, 0},
        {":X_RENDERING", "X_RENDERING", 0, 1},
        {"A::B", "B", 0, 1},
        {"", "DIAG", 1, 0},
        {"DIAGX:DGA", "DGA", 1, 1},
        {"DIA", "DIAG", 1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(__glMatchWord(c.value, c.word, c.all), c.expected) << c.value << " / " << c.word;
    }
    // A null value is what getenv gives for an unset variable, and it must match nothing.
    EXPECT_EQ(__glMatchWord(nullptr, "DIAG", 1), 0);
}

TEST(GLDebugWordsDeathTest, DiagWithTrailingColonEnablesDiagOnly)
{
    // A failed EXPECT inside the child would not be reported by the parent, so the block gathers
    // its checks in ok and passes the result back as the exit status.
    EXPECT_EXIT(
        {
            setVars("DIAG:", nullptr);
            bool ok = __glTestDebug("DIAG") == 1 && __glTestDebug("FBIO") == 0;
            std::exit(ok ? 0 : 1);
        },
        ExitedWithCode(0), "");
}

TEST(GLDebugWordsDeathTest, LowerCaseEnablesNothing)
{
    EXPECT_EXIT(
        {
            setVars("diag", nullptr);
            std::exit(__glTestDebug("DIAG") == 0 ? 0 : 1);
        },
        ExitedWithCode(0), "");
}

TEST(GLDebugWordsDeathTest, AllEnablesEveryCategoryButNoHint)
{
    // ALL is honoured for debug categories but not for hints, so both hint tests fail and the
    // ximage hint keeps 2, its value without X_RENDERING. The FLGSET flag is checked after
    // __glInitDirtyState, which therefore has to run after the variables are set.
    EXPECT_EXIT(
        {
            setVars("ALL", "ALL");
            __glRenderContext gc{};
            __glInitDirtyState(&gc);
            bool ok = __glTestDebug("DIAG") && __glTestDebug("DGA") && __glTestDebug("FBIO") &&
                      __glTestDebug("FLGSET") && __gl_flg_debug == 1 && !__glTestExternalHint("LEO") &&
                      !__glTestExternalHint("NO_DITHER") && __glGetRenderXimageHint() == 2;
            std::exit(ok ? 0 : 1);
        },
        ExitedWithCode(0), "");
}

TEST(GLDebugWordsDeathTest, DprintfPrintsExactlyOneLine)
{
    // The directory belongs to the parent, so the file is still there to be read after the child
    // has exited.
    glimmora_test::TempDir dir;
    std::string path = dir.path() + "/out.txt";
    EXPECT_EXIT(
        {
            setVars("FBIO", nullptr);
            if (!std::freopen(path.c_str(), "w", stdout)) {
                // Status 2 tells a failed redirection apart from a wrong result.
                std::exit(2);
            }
            __glDprintf("FBIO", "found %dx%dx%d byte %s framestore.", 1152, 900, 1, "GX");
            __glDprintf("DIAG", "not printed");
            std::fclose(stdout);
            std::exit(0);
        },
        ExitedWithCode(0), "");
    // The printer adds the prefix, the category and the newline, none of which is in the format
    // string. Comparing the whole file also proves that the DIAG call, whose category is off,
    // wrote nothing.
    EXPECT_EQ(glimmora_test::readFile(path), "KRV OpenGL Debug FBIO: found 1152x900x1 byte GX framestore.\n");
}

TEST(GLDebugWordsDeathTest, NoVariableNoTrace)
{
    EXPECT_EXIT(
        {
            setVars(nullptr, nullptr);
            __glRenderContext gc{};
            __glInitDirtyState(&gc);
            std::exit(__gl_flg_debug == 0 && __glTestDebug("DIAG") == 0 ? 0 : 1);
        },
        ExitedWithCode(0), "");
}

TEST(GLHintsDeathTest, HintReadOnceAndSyncNeedsXRendering)
{
    // XSYNC_PRIMS alone gives 0 because it counts only together with X_RENDERING. The later setenv
    // supplies both words, yet the answers stay at 0 and 2.
    EXPECT_EXIT(
        {
            setVars(nullptr, "XSYNC_PRIMS");
            bool ok = __glGetSyncXimgAfterPrimHint() == 0;
            // Changing the variable after the first read has no effect.
            setenv("KRV_OGL_HINT", "X_RENDERING:XSYNC_PRIMS:XSYNC_MAKECUR", 1);
            ok = ok && __glGetSyncXimgAfterPrimHint() == 0 && __glGetRenderXimageHint() == 2 &&
                 __glGetSyncXimgBeforeMakeCurHint() == 0;
            std::exit(ok ? 0 : 1);
        },
        ExitedWithCode(0), "");
    // A second child is needed because the first one has already fixed its hints. The flag f
    // starts at 2, neither GL_TRUE nor GL_FALSE, so reading 0 proves that it was written; the call
    // returns 1 even though the LEO hint is off.
    EXPECT_EXIT(
        {
            setVars(nullptr, "X_RENDERING:XSYNC_PRIMS");
            bool ok = __glGetSyncXimgAfterPrimHint() == 1 && __glGetRenderXimageHint() == 1 &&
                      __glGetSyncXimgBeforeMakeCurHint() == 0;
            GLboolean f = 2;
            ok = ok && __glGetLeoLightHint(&f) == 1 && f == 0;
            std::exit(ok ? 0 : 1);
        },
        ExitedWithCode(0), "");
}

TEST(GLVisualConfigsDeathTest, HintsEditTheTable)
{
    // The hints change __glDDXVisualConfigs in place, so each set of hints needs a process with an
    // untouched table. Here only entry 2 of the three checked changes its class, while the alpha
    // size becomes 0 in every entry.
    EXPECT_EXIT(
        {
            setVars(nullptr, "LEO:XW3.3_BUG_1126550:NO_ALPHA_BUFFER");
            __glXModifyDatabase();
            bool ok = __glDDXVisualConfigs[2].visualClass == StaticColor &&
                      __glDDXVisualConfigs[0].visualClass == TrueColor &&
                      __glDDXVisualConfigs[3].visualClass == PseudoColor && __glDDXVisualConfigs[0].doubleBuffer == 1;
            for (int i = 0; i < __glXVisualConfigSize; i++) {
                // Starting from -1 shows that the 0 was stored by the call; the return value 0
                // means success.
                GLint v = -1;
                ok = ok && __glXFindData(i, GLX_ALPHA_SIZE, &v) == 0 && v == 0;
            }
            std::exit(ok ? 0 : 1);
        },
        ExitedWithCode(0), "");
    // Without the LEO words entry 2 stays TrueColor, so this hint touches the buffering and not
    // that class.
    EXPECT_EXIT(
        {
            setVars(nullptr, "NO_DOUBLE_BUFFER");
            __glXModifyDatabase();
            bool ok = true;
            for (int i = 0; i < __glXVisualConfigSize; i++) {
                GLint v = -1;
                ok = ok && __glXFindData(i, GLX_DOUBLEBUFFER, &v) == 0 && v == 0;
            }
            std::exit(ok && __glDDXVisualConfigs[2].visualClass == TrueColor ? 0 : 1);
        },
        ExitedWithCode(0), "");
}
