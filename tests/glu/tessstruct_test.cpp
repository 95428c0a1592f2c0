// The tessellator's own structures: vertex loops, the merge sort and the
// priority queue, the ray list and the buffer pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "tess.h"

namespace {

// Calls the tessellator's internal functions directly on small hand-made vertex loops. Every test
// gets a fresh tessellator object and a store of 512 vertices. The loop helper links the first
// slots of that store into a ring in place, so a second call in one test overwrites the vertices
// of the first, and tests name vertices by slot address. Failures arrive as thrown __gl_tess_error
// values, which errorOf turns into codes. Tests that need the pools or the ray list's sentinels
// run between gluBeginPolygon and gluEndPolygon.
struct Structures : ::testing::Test {
    GLUtriangulatorObj *tobj = gluNewTess();
    std::vector<__gl_vert> store = std::vector<__gl_vert>(512);
    void TearDown() override { gluDeleteTess(tobj); }

    // A circular loop of the given (s, t) points.
    __gl_vert *loop(const std::vector<std::pair<float, float>> &pts)
    {
        size_t n = pts.size();
        for (size_t i = 0; i < n; i++) {
            __gl_vert &v = store[i];
            // The slot may still hold links from an earlier loop of the same test.
            v = __gl_vert{};
            v.s = pts[i].first, v.t = pts[i].second;
            v.orig = &v;
            v.next = &store[(i + 1) % n];
            // Adding n before subtracting keeps the unsigned index from wrapping: with 5 points,
            // slot 0 gets (0 + 5 - 1) % 5 = 4. A single point becomes its own next and prev.
            v.prev = &store[(i + n - 1) % n];
        }
        return &store[0];
    }

    static GLenum errorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const __gl_tess_error &e) {
            return e.code;
        }
        // Nothing was thrown. An exception of another type is not caught here and fails the test.
        return 0;
    }
};

} // namespace

TEST_F(Structures, ExtremeVerticesBreakTiesByT)
{
    __gl_vert *v = loop({{1, 5}, {0, 3}, {0, 1}, {2, 0}, {2, 4}, {0, 2}});
    // Slots 1, 2 and 5 share the smallest s, 0, and slot 2 has the least t, 1. At the other end
    // slots 3 and 4 share s = 2, and slot 4 has the greater t.
    EXPECT_EQ(__gl_first_vert(v), &store[2]);
    EXPECT_EQ(__gl_last_vert(v), &store[4]);
}

TEST_F(Structures, TurnDirection)
{
    __gl_vert *v = loop({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(__gl_ccw_vert(v), 1);
    // The same vertex is asked again, so only the direction of the links can change the answer.
    __gl_reverse_vert(v);
    EXPECT_EQ(__gl_ccw_vert(v), 0);
    // Collinear, with prev above next: counts as a left turn.
    __gl_vert *c = loop({{0, 0}, {0, -1}, {0, 1}});
    EXPECT_EQ(__gl_ccw_vert(c), 1);
}

TEST_F(Structures, VertexClasses)
{
    // p, v and n are the previous, tested and next points. In the first three rows the second case
    // swaps p and n of the first, which turns LOWER into UPPER, START into SPLIT and END into
    // MERGE. In the last row points of equal s are ordered by t: (0, 0) comes before (0, 1), so
    // that vertex still runs left to right and is LOWER.
    struct Case {
        std::pair<float, float> p, v, n;
        int vclass;
    } cases[] = {
        {{0, 0}, {1, 0}, {2, 1}, __GL_VERT_LOWER},      {{2, 1}, {1, 0}, {0, 0}, __GL_VERT_UPPER},
        {{1, 1}, {0, 0}, {1, -1}, __GL_VERT_START},     {{1, -1}, {0, 0}, {1, 1}, __GL_VERT_SPLIT},
        {{0, -1}, {1, 0}, {0, 1}, __GL_VERT_END},       {{0, 1}, {1, 0}, {0, -1}, __GL_VERT_MERGE},
        {{1, 1}, {1, 1}, {1, 1}, __GL_VERT_SINGLE},     {{0, 0}, {1, 1}, {2, 2}, __GL_VERT_LOWER},
        {{2, 2}, {0, 0}, {1, 1}, __GL_VERT_DEGENERATE}, {{0, 0}, {0, 0}, {1, 1}, __GL_VERT_DEGENERATE},
        {{0, 0}, {0, 1}, {1, 1}, __GL_VERT_LOWER},      {{0, 1}, {0, 0}, {1, 0}, __GL_VERT_START},
    };
    for (const Case &c : cases) {
        // The loop starts at p, so the vertex under test is its successor.
        __gl_vert *v = loop({c.p, c.v, c.n});
        EXPECT_EQ(__gl_classify_vert(v->next), c.vclass) << c.p.first << "," << c.p.second << " " << c.v.first << ","
                                                         << c.v.second << " " << c.n.first << "," << c.n.second;
    }
}

TEST_F(Structures, SortOrdersBySThenT)
{
    __gl_vert *v = loop({{1, 2}, {1, 1}, {0, 5}});
    std::vector<__gl_vert *> a = {v, v->next, v->next->next};
    __gl_msort(tobj, a.data(), 3);
    EXPECT_EQ(a, (std::vector<__gl_vert *>{&store[2], &store[1], &store[0]}));

    __gl_vert *w = loop({{1, 2}, {1, 1}, {0, 5}, {1, 1}});
    // Slots 1 and 3 are different vertices at the same point (1, 1), which the sort reports as an
    // error instead of picking an order.
    std::vector<__gl_vert *> b = {w, w->next, w->next->next, w->prev};
    EXPECT_EQ(errorOf([&] { __gl_msort(tobj, b.data(), 4); }), GLenum(GLU_TESS_ERROR6));
}

TEST_F(Structures, SortHandlesEveryRunPattern)
{
    // The fixed seed repeats the same cases on each run, so a printed k can be looked up again.
    std::mt19937 rng(7);
    for (int k = 0; k < 400; k++) {
        int n = int(rng() % 300);
        std::vector<std::pair<float, float>> pts;
        for (int i = 0; i < n; i++) {
            // Each i gives a point of its own, such as 7 giving (2, 1), because equal points would
            // make the sort throw. Three points share each s, so t has to decide between them.
            pts.push_back({float(i / 3), float(i % 3)});
        }
        // Shuffled, or in ascending and descending stretches like contours.
        if (k % 2) {
            std::shuffle(pts.begin(), pts.end(), rng);
        } else {
            for (size_t i = 0; i < pts.size();) {
                size_t len = 1 + rng() % 20;
                size_t end = std::min(pts.size(), i + len);
                if (rng() % 2) {
                    std::reverse(pts.begin() + long(i), pts.begin() + long(end));
                }
                i = end;
            }
        }
        if (n == 0) {
            // An empty sort must accept a null array.
            __gl_msort(tobj, nullptr, 0);
            continue;
        }
        loop(pts);
        std::vector<__gl_vert *> a;
        for (int i = 0; i < n; i++) {
            a.push_back(&store[size_t(i)]);
        }
        __gl_msort(tobj, a.data(), n);
        for (int i = 1; i < n; i++) {
            ASSERT_LT(__gl_compare_verts(a[size_t(i - 1)], a[size_t(i)]), 0) << k << " " << i;
        }
    }
}

TEST_F(Structures, QueueGrowsByDoubling)
{
    __gl_init_priorityq(tobj, 17);
    EXPECT_EQ(tobj->psize, 17);
    __gl_vert *v = loop({{0, 0}});
    // One entry more than the 17 places: the eighteenth doubles the array to 34.
    for (int i = 0; i < 18; i++) {
        __gl_add_priorityq(tobj, v);
    }
    EXPECT_EQ(tobj->psize, 34);
    __gl_free_priorityq(tobj);
    EXPECT_EQ(tobj->parray, nullptr);
}

TEST_F(Structures, RayListFindsTheRayUnderAPoint)
{
    gluBeginPolygon(tobj); // creates the pools and the sentinels
    // Slots 0 to 3 are the ends of the two rays; slots 4 to 6 are the points looked up, all at s =
    // 5.
    __gl_vert *v = loop({{0, 0}, {10, 0}, {0, 5}, {10, 5}, {5, 0}, {5, 2.5f}, {5, 7}});
    __gl_vert *p[7];
    for (int i = 0; i < 7; i++) {
        p[i] = &store[size_t(i)];
    }
    (void)v;
    __gl_ray *upper = __gl_new_ray(tobj, 0), *lower = __gl_new_ray(tobj, 1);
    __gl_recalc_ray(upper, p[2], p[3]); // t = 5
    __gl_recalc_ray(lower, p[0], p[1]); // t = 0
    __gl_add2_raylist(tobj->raylist, upper, lower);
    EXPECT_EQ(__gl_findray_raylist(tobj, p[5]), lower); // between
    EXPECT_EQ(__gl_findray_raylist(tobj, p[4]), lower); // on the lower ray
    EXPECT_EQ(__gl_findray_raylist(tobj, p[6]), upper); // above both
    // Takes out upper and the ray after it, lower, so the next lookup finds neither.
    __gl_remove2_raylist(tobj, upper);
    EXPECT_EQ(__gl_findray_raylist(tobj, p[5]), tobj->raylist->prev); // the bottom sentinel
    // Removing would take a sentinel.
    EXPECT_EQ(errorOf([&] { __gl_remove2_raylist(tobj, tobj->raylist); }), GLenum(GLU_TESS_ERROR7));
    EXPECT_EQ(errorOf([&] { __gl_remove2_raylist(tobj, tobj->raylist->prev); }), GLenum(GLU_TESS_ERROR7));
    gluEndPolygon(tobj);
}

TEST_F(Structures, PoolBlocksDoubleAndHalveOnClear)
{
    __gl_pool *pool = __gl_new_pool(sizeof(__gl_vert), 256, "vert_pool");
    size_t first = 256 * sizeof(__gl_vert);
    // Blocks of 256, 512 and 1024 buffers hold exactly these 1792, so none is left over and the
    // next block would be eight times the first.
    for (int i = 0; i < 256 + 512 + 1024; i++) {
        __gl_new_buffer(pool);
    }
    EXPECT_EQ(pool->nblocks, 3);
    EXPECT_EQ(pool->left, 0u);
    EXPECT_EQ(pool->nextsize, 8 * first);
    // Given-back buffers come back first.
    void *b = __gl_new_buffer(pool);
    __gl_free_buffer(pool, b);
    EXPECT_EQ(__gl_new_buffer(pool), b);
    __gl_clear_pool(pool);
    EXPECT_EQ(pool->nblocks, 0);
    EXPECT_EQ(pool->nextsize, 8 * first); // four blocks were made: 16 halved to 8
    __gl_free_pool(pool);
}

TEST_F(Structures, CuttingALoop)
{
    gluBeginPolygon(tobj);
    __gl_vert *v = loop({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {-1, 1}});
    __gl_vert *a = &store[0], *c = &store[2];
    // Cuts along a to c. Both ends are copied, so each half has its own pair, and the copy of a is
    // returned.
    __gl_vert *a2 = __gl_split_loop(tobj, a, c);
    // a -> c -> d -> e -> a and c' -> a' -> b -> c'.
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->next->next->next, a);
    EXPECT_EQ(a2->next, &store[1]);
    EXPECT_EQ(a2->next->next->next, a2);
    EXPECT_EQ(a2->prev->next, a2);
    // The copy still leads back to the vertex it was made from.
    EXPECT_EQ(a2->orig, a);
    (void)v;
    // A vertex cut to itself or to its successor, and a loop of two, are
    // refused rather than left with links that never come round.
    EXPECT_EQ(errorOf([&] { __gl_split_loop(tobj, c, c); }), GLenum(GLU_TESS_ERROR5));
    EXPECT_EQ(errorOf([&] { __gl_split_loop(tobj, c, c->next); }), GLenum(GLU_TESS_ERROR5));
    // Reuses slots 0 and 1, so the loop cut above is no longer intact.
    __gl_vert *two = loop({{0, 0}, {1, 1}});
    EXPECT_EQ(errorOf([&] { __gl_triangulateloop(tobj, two); }), GLenum(GLU_TESS_ERROR5));
    gluEndPolygon(tobj);
}
