// Runs a program with extra environment entries and collects its standard
// output, standard error and exit status; and reads a board trace file.
#ifndef ZX_RUN_H
#define ZX_RUN_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ChildWatch.h"

namespace zxtest {

struct Result {
    std::string out, err;
    int status = -1; // waitpid status
    bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

inline std::string drain(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        s.append(buf, size_t(n));
    }
    return s;
}

// The child starts without the library's and the board's variables, then
// gets the "NAME=value" entries of env.  Standard error goes to a file so
// that neither pipe can fill while the other is read.
inline Result run(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    Result r;
    int out[2];
    char errName[] = "/tmp/glimmora-zx-err-XXXXXX";
    const int errFd = mkstemp(errName);
    if (errFd < 0 || pipe(out) != 0) {
        return r;
    }
    unlink(errName);
    const pid_t pid = fork();
    if (pid == 0) {
        glimmora_test::childAfterFork();
        dup2(out[1], 1);
        dup2(errFd, 2);
        close(out[0]);
        close(out[1]);
        for (const char *v : {"KRV_OGL_HINT", "KRV_OGL_DEBUG", "GLIMMORA_ZX_BOARD", "GLIMMORA_ZX_TRACE",
                              "GLIMMORA_ZX_FAIL", "GLIMMORA_ZX_RELEASE", "KRV_GX_DEVICE"}) {
            unsetenv(v);
        }
        for (const std::string &e : env) {
            putenv(strdup(e.c_str()));
        }
        std::vector<char *> argv;
        for (const std::string &a : args) {
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    glimmora_test::watchChild(pid);
    close(out[1]);
    r.out = drain(out[0]);
    close(out[0]);
    waitpid(pid, &r.status, 0);
    lseek(errFd, 0, SEEK_SET);
    r.err = drain(errFd);
    close(errFd);
    return r;
}

inline std::vector<std::string> lines(const std::string &file)
{
    std::vector<std::string> v;
    std::ifstream in(file);
    std::string l;
    while (std::getline(in, l)) {
        v.push_back(l);
    }
    return v;
}

inline int count(const std::string &hay, const std::string &needle)
{
    int n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) {
        n++;
    }
    return n;
}

// The lines that start with `prefix`, in order.
inline std::vector<std::string> starting(const std::vector<std::string> &lines, const std::string &prefix)
{
    std::vector<std::string> v;
    for (const std::string &l : lines) {
        if (l.rfind(prefix, 0) == 0) {
            v.push_back(l);
        }
    }
    return v;
}

// Two window reports (rows of "rrggbb" pixels) alike: the same pixels
// differ from `background` in both, every channel within `tolerance`.
// Empty when alike, else the first difference.
inline std::string compareImages(const std::string &a, const std::string &b, const std::string &background,
                                 int tolerance)
{
    if (a.size() != b.size() || a.empty()) {
        return "reports of " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes";
    }
    int diffs = 0;
    std::string first;
    for (size_t i = 0, pixel = 0; i + 6 <= a.size(); i += 7, pixel++) {
        const std::string pa = a.substr(i, 6), pb = b.substr(i, 6);
        bool bad = (pa == background) != (pb == background);
        for (int c = 0; c < 3 && !bad; c++) {
            const long ca = std::strtol(pa.substr(2 * c, 2).c_str(), nullptr, 16);
            const long cb = std::strtol(pb.substr(2 * c, 2).c_str(), nullptr, 16);
            bad = ca - cb > tolerance || cb - ca > tolerance;
        }
        if (bad && diffs++ == 0) {
            first = "pixel " + std::to_string(pixel) + ": " + pa + " against " + pb;
        }
    }
    return diffs ? std::to_string(diffs) + " pixels differ, first " + first : std::string();
}

// A private temporary file name (the file exists, empty).
inline std::string tempFile()
{
    char name[] = "/tmp/glimmora-zx-trace-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        close(fd);
    }
    return name;
}

} // namespace zxtest

#endif
