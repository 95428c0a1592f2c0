// The time budget of a render of the world counts the processor time the
// program spends, not the time that passes: a render that waits (for the X
// server, or while the machine is busy with others) keeps its budget, one
// that computes spends it, and it stays spent until started again.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include "RenderBudget.h"
#include "SoGLRenderAction.h"
#include "WorldBudgets.h"

namespace {

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Computes for the given processor time, asking the budget as a render does.
bool spentWhileComputing(double seconds) {
  const double until = threadSeconds() + seconds;
  bool spent = false;
  while (threadSeconds() < until) spent = RenderBudget::isSpent() != FALSE;
  return spent;
}

TEST(RenderBudget, CountsProcessorTimeNotTimePassing) {
  RenderBudget::start();
  EXPECT_FALSE(RenderBudget::isSpent());
  // Waiting for longer than the budget spends none of it: a render is not
  // ended because the machine was busy elsewhere.
  usleep(static_cast<useconds_t>(WorldBudgets::kRenderSeconds * 1.5 * 1e6));  // time passing, not an ordering
  EXPECT_FALSE(RenderBudget::isSpent());
  EXPECT_EQ(RenderBudget::abortCB(nullptr), SoGLRenderAction::CONTINUE);
  EXPECT_FALSE(spentWhileComputing(WorldBudgets::kRenderSeconds * 0.5));
  EXPECT_TRUE(spentWhileComputing(WorldBudgets::kRenderSeconds * 0.7));
  EXPECT_EQ(RenderBudget::abortCB(nullptr), SoGLRenderAction::ABORT);
  // Spent stays spent; a new start gives the whole budget again.
  EXPECT_TRUE(RenderBudget::isSpent());
  RenderBudget::start();
  EXPECT_FALSE(RenderBudget::isSpent());
}

}  // namespace
