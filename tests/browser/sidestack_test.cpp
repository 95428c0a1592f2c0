// The side stack: work that pauses from any depth of its calls and goes on
// where it stopped; a body that resumes another side stack, whose pauses
// go back to that body; what the process keeps for each side exchanged at
// each switch; without a stack of its own, the body run to its end at
// once; and a side stack destroyed while under way refused.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SideStack.h"

namespace {

// Pauses three times at a depth of 200 calls of 256 bytes each.
struct Deep {
  int pauses = 0;
  int depthReached = 0;
  bool sawItselfCurrent = true;
  SideStack *stack = nullptr;
};
int descend(Deep *d, int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (depth == 200) {
    d->depthReached = depth;
    for (int i = 0; i < 3; i++) {
      d->pauses++;
      d->sawItselfCurrent = d->sawItselfCurrent && SideStack::current() == d->stack;
      d->stack->pause();
    }
    return frame[0];
  }
  return descend(d, depth + 1) + frame[0] - static_cast<char>(depth);
}
void deepBody(void *data) { descend(static_cast<Deep *>(data), 0); }

TEST(SideStack, WorkPausesDeepAndGoesOn) {
  Deep d;
  SideStack stack(deepBody, &d);
  d.stack = &stack;
  ASSERT_TRUE(stack.hasStack());
  EXPECT_FALSE(stack.isStarted());
  EXPECT_EQ(SideStack::current(), nullptr);
  int slices = 0;
  while (!stack.hasEnded()) {
    stack.resume();
    slices++;
    EXPECT_TRUE(stack.isStarted());
    EXPECT_EQ(SideStack::current(), nullptr);
  }
  EXPECT_EQ(slices, 4);
  EXPECT_EQ(d.pauses, 3);
  EXPECT_EQ(d.depthReached, 200);
  EXPECT_TRUE(d.sawItselfCurrent);
  // Ended: resumed again, it does nothing.
  stack.resume();
  EXPECT_EQ(d.pauses, 3);
  EXPECT_EQ(SideStack::current(), nullptr);
}

// What the process keeps for the side that runs now: 0 on the program's
// own stack; each side's own value while it runs, exchanged at each of
// its switches.
int kept = 0;

struct Side {
  SideStack stack;
  int mine;  // this side's value of `kept` while it does not run
  Side(SideStack::Body *body, void *data, int value) : stack(body, data), mine(value) {
    stack.setExchange(exchange, this);
  }
  static void exchange(void *side) { std::swap(static_cast<Side *>(side)->mine, kept); }
};

// An outer side whose body resumes an inner one; each notes what it does
// with what is kept and which side is current.
struct Nest {
  Side *outer = nullptr, *inner = nullptr;
  std::vector<std::string> seen;
  void note(const char *what) {
    const SideStack *now = SideStack::current();
    const char *current = now == nullptr         ? "none"
                          : now == &outer->stack ? "outer"
                          : now == &inner->stack ? "inner"
                                                 : "other";
    seen.push_back(std::string(what) + " kept " + std::to_string(kept) + " current " + current);
  }
};

void innerBody(void *data) {
  Nest *n = static_cast<Nest *>(data);
  n->note("inner begins");
  n->inner->stack.pause();
  n->note("inner goes on");
  // Not the side running: nothing happens.
  n->outer->stack.pause();
  n->note("inner ends");
}

void outerBody(void *data) {
  Nest *n = static_cast<Nest *>(data);
  n->note("outer begins");
  n->inner->stack.resume();
  n->note("outer after the inner pause");
  n->outer->stack.pause();
  n->note("outer goes on");
  n->inner->stack.resume();
  n->note("outer ends");
}

TEST(SideStack, ABodyResumesAnotherWhosePausesComeBackToIt) {
  Nest n;
  Side outer(outerBody, &n, 1), inner(innerBody, &n, 2);
  n.outer = &outer;
  n.inner = &inner;
  ASSERT_TRUE(outer.stack.hasStack() && inner.stack.hasStack());
  n.note("program");
  outer.stack.resume();
  n.note("program after the outer pause");
  EXPECT_FALSE(outer.stack.hasEnded());
  EXPECT_FALSE(inner.stack.hasEnded());
  outer.stack.resume();
  n.note("program at the end");
  EXPECT_TRUE(outer.stack.hasEnded());
  EXPECT_TRUE(inner.stack.hasEnded());
  const std::vector<std::string> expected = {
      "program kept 0 current none",
      "outer begins kept 1 current outer",
      "inner begins kept 2 current inner",
      "outer after the inner pause kept 1 current outer",
      "program after the outer pause kept 0 current none",
      "outer goes on kept 1 current outer",
      "inner goes on kept 2 current inner",
      "inner ends kept 2 current inner",
      "outer ends kept 1 current outer",
      "program at the end kept 0 current none",
  };
  EXPECT_EQ(n.seen, expected);
  // Each side's own value is back with it.
  EXPECT_EQ(outer.mine, 1);
  EXPECT_EQ(inner.mine, 2);
}

// The address space limited below the size of a stack for the life of the
// object, so that a side stack made meanwhile gets none (as where the
// mapping fails); what was mapped before stays.
class AddressSpaceShort {
 public:
  AddressSpaceShort() {
    long pages = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    const bool read = statm != nullptr && fscanf(statm, "%ld", &pages) == 1;
    if (statm != nullptr) fclose(statm);
    if (!read || getrlimit(RLIMIT_AS, &was) != 0) return;
    struct rlimit shorter = was;
    shorter.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(SideStack::STACK_BYTES / 2);
    limited = (was.rlim_cur == RLIM_INFINITY || shorter.rlim_cur < was.rlim_cur) &&
              (was.rlim_max == RLIM_INFINITY || shorter.rlim_cur <= was.rlim_max) &&
              setrlimit(RLIMIT_AS, &shorter) == 0;
  }
  ~AddressSpaceShort() {
    if (limited) setrlimit(RLIMIT_AS, &was);
  }
  AddressSpaceShort(const AddressSpaceShort &) = delete;
  AddressSpaceShort &operator=(const AddressSpaceShort &) = delete;
  bool limited = false;

 private:
  struct rlimit was;
};

// Pauses three times, noting whether a side stack was current.
struct Pausing {
  int pauses = 0;
  bool anyCurrent = false;
  SideStack *stack = nullptr;
};
void pausingBody(void *data) {
  Pausing *p = static_cast<Pausing *>(data);
  for (int i = 0; i < 3; i++) {
    p->anyCurrent = p->anyCurrent || SideStack::current() != nullptr;
    p->stack->pause();
    p->pauses++;
  }
}

// Without a stack of its own, a side stack runs its body on the caller's
// stack, to its end, at the first resume: its pauses do nothing, and no
// side stack is current meanwhile.
TEST(SideStack, WithoutAStackTheBodyRunsToItsEndAtOnce) {
  Pausing p;
  std::optional<SideStack> stack;
  bool limited = false;
  {
    AddressSpaceShort shorter;
    limited = shorter.limited;
    // (Its room is there already: nothing else is mapped meanwhile.)
    stack.emplace(pausingBody, &p);
  }
  if (!limited) GTEST_SKIP() << "the address space cannot be limited here";
  p.stack = &*stack;
  ASSERT_FALSE(stack->hasStack());
  stack->resume();
  EXPECT_TRUE(stack->isStarted());
  EXPECT_TRUE(stack->hasEnded());
  EXPECT_EQ(p.pauses, 3);
  EXPECT_FALSE(p.anyCurrent);
  stack->resume();
  EXPECT_EQ(p.pauses, 3);
}

// A side stack never resumed, or run to its end, goes quietly.
TEST(SideStack, OneNotUnderWayIsDestroyedQuietly) {
  Pausing p;
  { SideStack never(pausingBody, &p); }
  {
    SideStack ended(pausingBody, &p);
    p.stack = &ended;
    while (!ended.hasEnded()) ended.resume();
  }
  EXPECT_EQ(p.pauses, 3);
}

SideStack *selfDestroying = nullptr;
void destroysItself(void *) { delete selfDestroying; }

// A side stack destroyed while paused would let its frames go without
// unwinding them; destroyed from its own body, the stack would go from
// under it: both are refused, the program stopped with a message (the
// release build too).
TEST(SideStackDeathTest, DestroyedWhileUnderWayIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Pausing p;
        SideStack paused(pausingBody, &p);
        p.stack = &paused;
        paused.resume();
      },
      "SideStack: destroyed while under way");
  EXPECT_DEATH(
      {
        selfDestroying = new SideStack(destroysItself, nullptr);
        selfDestroying->resume();
      },
      "SideStack: destroyed while under way");
}

}  // namespace
