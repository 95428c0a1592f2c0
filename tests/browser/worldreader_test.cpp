// Reading a world within its memory budget: the reader counts what it
// makes as it makes it and stops at the budget (never after the whole
// world is in memory), the world is refused as needing too much memory and
// what was made goes; memory that runs out anywhere in reading or copying
// ends that read (or copy), refused as memory that ran out, and never the
// program.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "GraphDisposal.h"
#include "Sanitizers.h"
#include "SoCube.h"
#include "SoInfo.h"
#include "SceneSize.h"
#include "SideStack.h"
#include "SoGroup.h"
#include "SoReadBudget.h"
#include "VrmlSeparator.h"
#include "WorldBudgets.h"
#include "WorldReader.h"
#include "WorldSession.h"

#if defined(GLIMMORA_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

// Allocations through new fail (std::bad_alloc) once a countdown armed by
// a test runs out; disarmed, new is plain malloc. (ThreadSanitizer's
// runtime brings its own new, which the program cannot replace: there the
// countdown does nothing, and the test that arms it is skipped.)
namespace {
long newCountdown = -1;  // -1: disarmed
}  // namespace

#if !defined(GLIMMORA_TSAN)

void *operator new(size_t size) {
  if (newCountdown == 0) throw std::bad_alloc();
  if (newCountdown > 0) newCountdown--;
  void *p = malloc(size > 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void *operator new[](size_t size) { return operator new(size); }
// The forms that answer NULL instead (replaced too, so that every block
// of the program comes from one allocator and goes back to it).
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  if (newCountdown == 0) return nullptr;
  if (newCountdown > 0) newCountdown--;
  return malloc(size > 0 ? size : 1);
}
void *operator new[](size_t size, const std::nothrow_t &t) noexcept { return operator new(size, t); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
#endif

namespace {

// The leak check is off while the object lives.
struct LeakCheckOff {
#if defined(GLIMMORA_ASAN)
  LeakCheckOff() { __lsan_disable(); }
  ~LeakCheckOff() { __lsan_enable(); }
#else
  LeakCheckOff() {}
#endif
};

class WorldReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { initBrowserTests(); }
  void TearDown() override { newCountdown = -1; }
};

// The nodes made since the last call (node ids are taken in order; a
// node's changes take ids too, so this is at most what was made).
uint32_t nodeIdsTaken() {
  static uint32_t last = 0;
  SoInfo *probe = new SoInfo;
  probe->ref();
  const uint32_t now = probe->getNodeId();
  probe->unref();
  const uint32_t taken = now - last;
  last = now;
  return taken;
}

std::string repeated(const std::string &header, const std::string &each, int count, const std::string &end) {
  std::string text = header;
  text.reserve(text.size() + each.size() * size_t(count) + end.size());
  for (int i = 0; i < count; i++) text += each;
  return text + end;
}

// Worlds that make far more than an allowance of 4 MB: each is refused as
// needing too much memory (the refusal that names the memory budget),
// having made no more than about the allowance (the reader stops
// at it, not after), and the read, refused, leaves the heap as it was.
TEST_F(WorldReaderTest, AReadStopsAtItsMemoryBudgetAsItCreates) {
  const size_t allowance = size_t(4) << 20;
  std::string image = "#VRML V1.0 ascii\nTexture2 { image 4096 4096 3";
  for (int i = 0; i < 100; i++) image += " 0xFFFFFF";
  struct Case {
    std::string name, text;
  } cases[] = {
      // 200 000 nodes of some 300 bytes each: 60 MB.
      {"info nodes", repeated("#VRML V1.0 ascii\nSeparator {\n", "Info{}", 200000, "}\n")},
      {"separators", repeated("#VRML V1.0 ascii\nSeparator {\n", "Separator{}", 100000, "}\n")},
      // 3 million points of 12 bytes: 36 MB.
      {"points", repeated("#VRML V1.0 ascii\nCoordinate3 { point [", "0 0 0,", 3000000, "] }\n")},
      // 48 MB of pixels, claimed before they come.
      {"image", image + " }\n"},
      {"strings", repeated("#VRML V1.0 ascii\nInfo { string [", "\"" + std::string(100, 's') + "\",", 100000, "] }\n")},
      {"names",
       [] {
         std::string text = "#VRML V1.0 ascii\nSeparator {\n";
         for (int i = 0; i < 100000; i++) text += "DEF n" + std::to_string(i) + " Group{}\n";
         return text + "}\n";
       }()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    nodeIdsTaken();
    const WorldReader::Result r = WorldReader::read(c.text.data(), c.text.size(), FALSE, allowance);
    EXPECT_EQ(r.scene, nullptr);
    EXPECT_EQ(r.error, URL_TOO_MUCH_MEMORY);
    // Stopped about where the budget ran out: some 15 000 nodes of 300
    // bytes, far fewer than the world holds.
    EXPECT_LT(nodeIdsTaken(), 40000u);
  }
  // Under a budget that holds it, the same kind of world reads, and tells
  // what it made.
  const std::string small = repeated("#VRML V1.0 ascii\nSeparator {\n", "Info{}", 1000, "}\n");
  const WorldReader::Result r = WorldReader::read(small.data(), small.size(), FALSE, allowance);
  ASSERT_NE(r.scene, nullptr);
  EXPECT_EQ(r.error, URL_OK);
  EXPECT_GT(r.memoryUsed, 1000u * 100);
  EXPECT_LT(r.memoryUsed, allowance);
  r.scene->unref();
}

// A world refused by one of its caps is told so with the cap and its
// figure, on a line after the sentence every refusal of its kind begins
// with.
TEST_F(WorldReaderTest, ARefusalNamesTheCapThatRefusedTheWorld) {
  struct Case {
    UrlFetchErrorCode code;
    const char *first, *cap;
  };
  const Case cases[] = {
      {URL_TOO_MUCH_MEMORY, "File is too large, cannot load data.\n", "320 MB of memory"},
      {URL_TOO_MANY_TRIANGLES,
       "The world has more triangles than can be drawn, even at its lowest detail, cannot load data.\n",
       "2 million triangles"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    const std::string text = WorldSession::fetchErrorText(c.code);
    EXPECT_EQ(text.compare(0, strlen(c.first), c.first), 0) << text;
    EXPECT_NE(text.find(c.cap), std::string::npos) << text;
  }
  // Memory that runs out is no cap: it says so, and what the user can do.
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_OUT_OF_MEMORY),
               "Memory ran out, cannot load data.\n"
               "The program may not take the memory this world needs: close other programs, or raise its memory "
               "limit (ulimit -v), and try again.");
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_TOO_LARGE), "File is too large, cannot load data.");
}

// A world's memory budget holds for files it reads (File nodes) and
// anything else read while it is in place: one budget for all.
TEST_F(WorldReaderTest, BudgetsNestAndEveryReadUnderThemCounts) {
  SoReadBudget outer(size_t(1) << 20);
  {
    SoReadBudget inner(size_t(64) << 20);
    const std::string text = repeated("#VRML V1.0 ascii\nSeparator {\n", "Info{}", 50000, "}\n");
    SoInput in;
    in.setBuffer(text.data(), text.size());
    EXPECT_EQ(SoDB::readAll(&in), nullptr) << "past the outer budget";
    EXPECT_TRUE(outer.isOverAllowance());
  }
  EXPECT_TRUE(SoReadBudget::stopped()) << "the outer read has stopped too";
}

// Memory that runs out at any allocation of a read ends the read, refused
// as memory that ran out, and never the program. Copies of a graph end the
// same way.
// (What a read cut short by a failed allocation leaves unreleased is not
// looked at: the leak check is off while allocations fail.)
TEST_F(WorldReaderTest, AllocationFailureAnywhereEndsTheReadNotTheProgram) {
#if defined(GLIMMORA_TSAN)
  GTEST_SKIP() << "new is ThreadSanitizer's own here";
#endif
  const std::string text =
      "#VRML V1.0 ascii\nSeparator { DEF C Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n"
      "AsciiText { string [ \"a long string that does not fit a string's own storage\", \"b\" ] }\n"
      "Unknown { fields [ SFFloat f ] f 1 } IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n"
      "Texture2 { image 2 2 1 0x10 0x20 0x30 0x40 } USE C\n"
      "Separator { Material { diffuseColor [ 1 0 0, 0 1 0 ] } Sphere { } } }\n";
  // How many allocations a whole read takes.
  newCountdown = 1 << 30;
  WorldReader::Result whole = WorldReader::read(text.data(), text.size(), FALSE, size_t(64) << 20);
  const long allocations = (1 << 30) - newCountdown;
  newCountdown = -1;
  ASSERT_NE(whole.scene, nullptr);
  whole.scene->unref();
  ASSERT_GT(allocations, 50);
  LeakCheckOff off;
  for (long at = 0; at < allocations; at++) {
    SCOPED_TRACE(at);
    newCountdown = at;
    const WorldReader::Result r = WorldReader::read(text.data(), text.size(), FALSE, size_t(64) << 20);
    newCountdown = -1;
    if (r.scene != nullptr) {
      r.scene->unref();
      continue;
    }
    EXPECT_EQ(r.error, URL_OUT_OF_MEMORY);
  }
  // Copying: a copy is NULL, never a crash.
  SoSeparator *root = readBrowserScene(text);
  ASSERT_NE(root, nullptr);
  for (long at = 0; at < 400; at += 7) {
    newCountdown = at;
    SoNode *copy = root->copy(TRUE);
    newCountdown = -1;
    if (copy != nullptr) {
      copy->ref();
      copy->unref();
    }
  }
  root->unref();
}

// A large world is read a slice at a time: a slice returns with the read
// under way, other reads (with names and nesting of their own) may run
// between slices, and the world read is the one a read all at once gives.
// A reading dropped halfway ends there, and what it made goes.
TEST_F(WorldReaderTest, AReadRunsASliceAtATime) {
  const std::string text = repeated("#VRML V1.0 ascii\nDEF Top Separator {\n",
                                    "DEF I Info{} Group { USE I Separator { Cube{} } }\n", 6000, "}\n");
  const std::string other = "#VRML V1.0 ascii\nDEF I Separator { Sphere { } USE I }\n";
  WorldReader::Reading reading(text.data(), text.size(), FALSE, size_t(512) << 20);
  int slices = 0;
  for (;;) {
    // The slice's time is short enough that no machine reads the world
    // in one.
    const SbBool ended = reading.step(0);
    slices++;
    if (ended) break;
    // Between slices: another read of its own (its USE of an object still
    // being read is refused there, as always).
    SoSeparator *between = readBrowserScene(other);
    EXPECT_EQ(between, nullptr);
    const WorldReader::Result small = WorldReader::read(text.data(), 200, FALSE, size_t(1) << 20);
    EXPECT_EQ(small.scene, nullptr) << "a cut world";
  }
  EXPECT_GT(slices, 3);
  const WorldReader::Result &r = reading.result();
  ASSERT_NE(r.scene, nullptr);
  EXPECT_EQ(r.scene->getName(), "Top");
  EXPECT_EQ(r.scene->getNumChildren(), 12000);
  EXPECT_EQ(SceneSize::countInstances(r.scene, uint64_t(1) << 40), 1 + 6000u * (1 + 4));
  r.scene->unref();

  WorldReader::Reading dropped(text.data(), text.size(), FALSE, size_t(512) << 20);
  EXPECT_FALSE(dropped.step(0));
}

// A world read on the reader's own stack leaves nothing of that stack
// marked in the sanitizer's view: memory mapped next where the stack was
// (the kernel hands out the same addresses again) is free to use, and so
// is the program's own stack at the next read. Each read ends with its
// frames returned, a read dropped halfway too.
TEST_F(WorldReaderTest, AReadOnItsOwnStackLeavesNoMarksBehind) {
  const std::string text = repeated("#VRML V1.0 ascii\nDEF Top Separator {\n",
                                    "Separator { Info { string \"a\" } Cube { } }\n", 4000, "}\n");
  ASSERT_GT(text.size(), size_t(WorldReader::Reading::DIRECT_BYTES));
  for (int round = 0; round < 3; round++) {
    {
      WorldReader::Reading reading(text.data(), text.size(), FALSE, size_t(512) << 20);
      if (round == 1) {
        EXPECT_FALSE(reading.step(0));
      } else {
        while (!reading.step(1)) {
        }
        ASSERT_NE(reading.result().scene, nullptr);
        reading.result().scene->unref();
      }
    }
    void *next = mmap(nullptr, SideStack::STACK_BYTES, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(next, MAP_FAILED);
#if defined(GLIMMORA_ASAN)
    EXPECT_EQ(__asan_region_is_poisoned(next, SideStack::STACK_BYTES), nullptr);
#endif
    // Where the reader's frames were: the top of the stack.
    const size_t top = size_t(1) << 20;
    memset(static_cast<char *>(next) + SideStack::STACK_BYTES - top, 1, top);
    munmap(next, SideStack::STACK_BYTES);
  }
}

// A read that runs a slice at a time is charged for what it makes, not for
// what the program allocates between its slices: a world that needs about
// half its allowance reads while the loop takes twice the world's memory
// beside it.
TEST_F(WorldReaderTest, ASlicedReadIsChargedOnlyForWhatItMakes) {
  const std::string text =
      repeated("#VRML V1.0 ascii\nSeparator {\n", "Separator { Info { } Cube { } }\n", 20000, "}\n");
  const WorldReader::Result whole = WorldReader::read(text.data(), text.size(), FALSE, size_t(512) << 20);
  ASSERT_NE(whole.scene, nullptr);
  whole.scene->unref();
  const size_t needs = whole.memoryUsed;
  ASSERT_GT(needs, size_t(1) << 20);

  WorldReader::Reading reading(text.data(), text.size(), FALSE, needs * 2);
  std::vector<std::unique_ptr<char[]>> beside;
  size_t besideBytes = 0;
  int slices = 0;
  while (!reading.step(0)) {
    slices++;
    // What the loop allocates between two slices (and holds).
    if (besideBytes < needs * 2) {
      const size_t n = needs / 8;
      beside.emplace_back(new char[n]);
      memset(beside.back().get(), 1, n);
      besideBytes += n;
    }
  }
  EXPECT_GT(slices, 16);
  EXPECT_GE(besideBytes, needs * 2);
  const WorldReader::Result &r = reading.result();
  ASSERT_NE(r.scene, nullptr) << "refused with error " << r.error;
  EXPECT_LT(r.memoryUsed, needs + needs / 2);
  r.scene->unref();
}

// A group that counts the instances of it alive.
class CountedGroup : public SoGroup {
 public:
  static int alive;
  CountedGroup() { alive++; }

 protected:
  ~CountedGroup() override { alive--; }
};
int CountedGroup::alive = 0;

// levels of groups, each holding width groups of the level below: a graph
// of width^levels leaves.
SoGroup *countedGraph(int levels, int width) {
  CountedGroup *g = new CountedGroup;
  if (levels > 0)
    for (int i = 0; i < width; i++) g->addChild(countedGraph(levels - 1, width));
  return g;
}

// Memory that runs out in the clean-ups of a world throws nothing and
// loses nothing: the disposal taking a graph apart a slice at a time,
// where each allocation in turn fails (every node goes all the same, at
// once where there is no room to take it apart), and a world read a slice
// at a time whose read fails at an allocation, then lets go of what it
// held through its input (the input's destructor hands it to the
// disposal) and its handler of memory that ran out.
TEST_F(WorldReaderTest, MemoryThatRunsOutInCleanUpsThrowsNothing) {
#if defined(GLIMMORA_TSAN)
  GTEST_SKIP() << "new is ThreadSanitizer's own here";
#endif
  LeakCheckOff off;
  ASSERT_TRUE(GraphDisposal::releaseFor(60000));
  for (long at = 0; at < 40; at++) {
    SCOPED_TRACE(at);
    SoGroup *graph = countedGraph(3, 12);
    graph->ref();
    ASSERT_EQ(CountedGroup::alive, 1 + 12 + 144 + 1728);
    newCountdown = at;
    GraphDisposal::release(graph);
    bool empty = false;
    for (int turn = 0; turn < 1000 && !empty; turn++) empty = GraphDisposal::releaseFor(1);
    newCountdown = -1;
    EXPECT_TRUE(empty);
    EXPECT_EQ(CountedGroup::alive, 0) << "nodes left behind";
  }

  // A world read in slices (past the size read at once), its read failing
  // at allocations spread over all it makes.
  std::string text = "#VRML V1.0 ascii\nSeparator {\nDEF C Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n";
  while (text.size() < WorldReader::Reading::DIRECT_BYTES + 50000)
    text += "Separator { USE C IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } Info { string \"x\" } }\n";
  text += "}\n";
  newCountdown = 1 << 30;
  {
    WorldReader::Reading whole(text.data(), text.size(), FALSE, size_t(512) << 20);
    while (!whole.step(1000)) {
    }
    ASSERT_NE(whole.result().scene, nullptr);
    whole.result().scene->unref();
  }
  const long allocations = (1 << 30) - newCountdown;
  newCountdown = -1;
  ASSERT_GT(allocations, 1000);
  for (long at = 1; at < allocations; at += allocations / 23) {
    SCOPED_TRACE(at);
    newCountdown = at;
    WorldReader::Result result;
    {
      WorldReader::Reading reading(text.data(), text.size(), FALSE, size_t(512) << 20);
      while (!reading.step(1000)) {
      }
      result = reading.result();
    }
    newCountdown = -1;
    if (result.scene != nullptr) {
      result.scene->unref();
      continue;
    }
    EXPECT_EQ(result.error, URL_OUT_OF_MEMORY);
    EXPECT_TRUE(GraphDisposal::releaseFor(60000));
  }
}

#if !defined(GLIMMORA_ASAN) && !defined(GLIMMORA_TSAN)
// A world's budgets within the room the program's limits leave it: three
// tenths for its read, a tenth for its textures, the budgets as they are
// where there is room for them (or no limit at all). The room of a child
// whose address space, or whose data, may grow 200 MB past what it holds:
// 200 MB, give or take what it made since; the Error box of a world
// refused for its memory names the budget lowered, and the limit.
TEST_F(WorldReaderTest, TheBudgetsAreWithinTheRoomTheLimitsLeave) {
  const size_t kMB = size_t(1) << 20;
  EXPECT_EQ(WorldBudgets::readBytesWithin(SIZE_MAX), WorldBudgets::readBytes);
  EXPECT_EQ(WorldBudgets::textureBytesWithin(SIZE_MAX), WorldBudgets::textureBytes);
  EXPECT_EQ(WorldBudgets::readBytesWithin(2000 * kMB), WorldBudgets::readBytes);
  EXPECT_EQ(WorldBudgets::readBytesWithin(200 * kMB), 60 * kMB);
  EXPECT_EQ(WorldBudgets::textureBytesWithin(200 * kMB), 20 * kMB);
  EXPECT_EQ(WorldBudgets::readBytesHere(), WorldBudgets::readBytes) << "the tests run without a limit";
  EXPECT_EQ(WorldSession::errorText(URL_TOO_MUCH_MEMORY, 0), WorldSession::fetchErrorText(URL_TOO_MUCH_MEMORY));
  EXPECT_EQ(WorldSession::errorText(URL_TOO_MUCH_MEMORY, 0, 60 * kMB),
            "File is too large, cannot load data.\n"
            "Reading it takes more than the 60 MB of memory one world may use here, its inlined worlds included: "
            "the program's memory limit (ulimit -v) leaves no more. Raise the limit to load it.");

  struct Case {
    const char *what;
    int resource;
    const char *held;
  } cases[] = {{"address space", RLIMIT_AS, "VmSize"}, {"data", RLIMIT_DATA, "VmData"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = fork();
    if (child == 0) {
      if (WorldBudgets::roomLeft() != SIZE_MAX) _exit(2);
      long kb = -1;
      FILE *status = fopen("/proc/self/status", "r");
      char line[256];
      while (status != nullptr && fgets(line, sizeof line, status) != nullptr)
        if (strncmp(line, c.held, strlen(c.held)) == 0) kb = atol(line + strlen(c.held) + 1);
      if (status != nullptr) fclose(status);
      struct rlimit limit;
      getrlimit(c.resource, &limit);
      limit.rlim_cur = rlim_t(kb) * 1024 + 200 * kMB;
      if (kb < 0 || setrlimit(c.resource, &limit) != 0) _exit(3);
      const size_t room = WorldBudgets::roomLeft();
      if (room > 200 * kMB || room < 190 * kMB) _exit(4);
      const size_t read = WorldBudgets::readBytesWithin(room);
      _exit(read <= 60 * kMB && read >= 57 * kMB ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}
#endif

#if !defined(GLIMMORA_ASAN) && !defined(GLIMMORA_TSAN)
// A field's values that the C library cannot give memory for (its
// storage comes from malloc and realloc, which then answer NULL) end the
// read the same way. The address space of a child is limited so that
// they do; the sanitizer builds reserve more than any such limit allows.
TEST_F(WorldReaderTest, AFieldArrayWithoutMemoryEndsTheRead) {
  const std::string text = repeated("#VRML V1.0 ascii\nCoordinate3 { point [", "0 0 0,", 4000000, "] }\n");
  const pid_t child = fork();
  if (child == 0) {
    struct rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    // What the process has mapped now, and 24 MB more (the points alone
    // take 48 MB).
    long pages = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) _exit(3);
    fclose(statm);
    limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(24) << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
    const WorldReader::Result r = WorldReader::read(text.data(), text.size(), FALSE, size_t(1) << 40);
    _exit(r.scene == nullptr && r.error == URL_OUT_OF_MEMORY ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
