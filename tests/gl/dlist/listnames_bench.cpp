// Reserving and deleting list names one at a time while many lists are
// stored, as a program that makes and drops one render cache at a time
// does when many go at once: each round deletes a tenth of the lists,
// picked in no order, then stores as many new ones under the names
// glGenLists hands out. Reported in the same run:
// "to_thousand" = the time of a step among 100 000 lists over one among
// 1 000 (1 when a step does not depend on how many lists there are).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <vector>

#include "VertexTestContext.h"

namespace {

void store(GLuint name)
{
    glNewList(name, GL_COMPILE);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glEndList();
}

// Seconds a step (a list deleted and one stored) takes among `lists`
// stored lists (rounds of a tenth of them).
double secondsPerStep(GLuint lists, int rounds)
{
    vertex_test::makeCurrentContext();
    std::vector<GLuint> names(lists);
    for (GLuint &n : names) {
        n = glGenLists(1);
        store(n);
    }
    unsigned seed = 7;
    const auto start = std::chrono::steady_clock::now();
    std::vector<GLuint *> gone;
    for (int round = 0; round < rounds; round++) {
        gone.clear();
        for (GLuint i = 0; i < lists / 10; i++) {
            seed = seed * 1103515245u + 12345u;
            GLuint &n = names[(seed >> 8) % lists];
            if (n != 0) {
                glDeleteLists(n, 1);
                n = 0;
                gone.push_back(&n);
            }
        }
        for (GLuint *n : gone) {
            *n = glGenLists(1);
            store(*n);
        }
    }
    const double steps = double(rounds) * double(lists / 10);
    const auto end = std::chrono::steady_clock::now();
    vertex_test::freeContext(__gl.context);
    __gl.context = &__glNullContext;
    return std::chrono::duration<double>(end - start).count() / steps;
}

} // namespace

static void BM_ListNamesTakenAndFreedInNoOrder(benchmark::State &state)
{
    double few = 0.0, many = 0.0;
    for (auto _ : state) {
        few = secondsPerStep(1000, 200);
        many = secondsPerStep(100000, 2);
        state.SetIterationTime(many * 20000);
    }
    state.counters["to_thousand"] = many / few;
}
BENCHMARK(BM_ListNamesTakenAndFreedInNoOrder)->UseManualTime()->Unit(benchmark::kMillisecond);
