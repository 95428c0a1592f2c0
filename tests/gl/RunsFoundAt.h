// Lists' runs found at the given replay of each list (1: its first) for as
// long as it lives, and the library's own choice put back however the test
// ends: for tests of what a list's runs do from its first replay on.
#ifndef GLIMMORA_TESTS_GL_RUNSFOUNDAT_H
#define GLIMMORA_TESTS_GL_RUNSFOUNDAT_H

#include "dlist.h"

struct RunsFoundAt {
    GLuint was;
    explicit RunsFoundAt(GLuint replay) : was(__glSetListRunsFoundAt(replay)) {}
    RunsFoundAt(const RunsFoundAt &) = delete;
    RunsFoundAt &operator=(const RunsFoundAt &) = delete;
    ~RunsFoundAt() { __glSetListRunsFoundAt(was); }
};

#endif
