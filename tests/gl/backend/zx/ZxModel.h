// The board model of the test process, opened once through the
// frame-buffer device layer as the GL opens it, with a trace file that the
// tests read from a mark on.
#ifndef ZX_MODEL_H
#define ZX_MODEL_H

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZxRun.h"
#include "fbio.h"
#include "framestore.h"
#include "leo.h"
#include "zxboard.h"

namespace zxtest {

struct Model {
    __glFrameStore fs{};
    __glLeoBoard *board = nullptr;
    std::string trace;
};

// Screen 0 of the tests' server is 1024 x 768.
inline Model &model()
{
    static Model m;
    if (!m.board) {
        m.trace = tempFile();
        setenv("GLIMMORA_ZX_BOARD", "0", 1);
        setenv("GLIMMORA_ZX_TRACE", m.trace.c_str(), 1);
        setenv("GLIMMORA_ZX_RELEASE", "5.4", 1);
        // The library reads its debug words once: DIAG lines (retries,
        // failed requests) are on for the whole test process.
        setenv("KRV_OGL_DEBUG", "DIAG", 1);
        m.fs.fd = fbio_open(zxboard_device_name(0), 2);
        m.fs.height = 768;
        m.fs.type = __GL_FS_BOARD;
        if (m.fs.fd >= 0 && __glLeoInitFrameStore(&m.fs, 0) == 1) {
            m.board = static_cast<__glLeoBoard *>(m.fs.backEndPrivate);
        }
        unsetenv("GLIMMORA_ZX_TRACE");
    }
    return m;
}

inline size_t mark()
{
    return lines(model().trace).size();
}

inline std::vector<std::string> since(size_t from)
{
    std::vector<std::string> all = lines(model().trace);
    return std::vector<std::string>(all.begin() + long(std::min(from, all.size())), all.end());
}

} // namespace zxtest

#endif
