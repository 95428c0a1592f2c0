// Object lists, child lists, paths, path lists and compact path lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoCallbackList.h"
#include "SoChildList.h"
#include "SoCompactPathList.h"
#include "SoDebugError.h"
#include "SoFullPath.h"
#include "SoGroup.h"
#include "SoNodeList.h"
#include "SoPath.h"
#include "SoPathList.h"
#include "TestClasses.h"

namespace {

// Filled by recordPost and shared by the whole fixture, because the error handler is a plain
// function pointer. SetUp empties it, so the count in a test starts at zero.
std::vector<std::string> posts;
void recordPost(const SoError *e, void *) { posts.push_back(e->getDebugString().getString()); }

// A node with hidden children: not a group.
class KitNode : public TestNode {
 public:
  KitNode() : kids(new SoChildList(this)) {}
  SoChildList *getChildren() const override { return kids; }
  SoChildList *kids;

 protected:
  ~KitNode() override { delete kids; }
};

// A group that leaves the traversal state unchanged (as a separator does).
class PathStatelessGroup : public SoGroup {
 public:
  SbBool affectsState() const override { return FALSE; }
};

// A group counting its notifications.
class CountingGroup : public SoGroup {
 public:
  int notified = 0;
  void notify(SoNotList *list) override {
    notified++;
    SoGroup::notify(list);
  }
};

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initTestClasses();
    posts.clear();
    SoDebugError::setHandlerCallback(recordPost, nullptr);
  }
  void TearDown() override { SoDebugError::setHandlerCallback(SoError::defaultHandlerCB, nullptr); }

  // A referenced group with n TestNode children.
  static SoGroup *group(int n) {
    // The caller owns the one reference taken here and has to release it; the children are held by
    // the group alone. An n of 0 gives an empty group.
    SoGroup *g = new SoGroup;
    g->ref();
    for (int i = 0; i < n; i++) g->addChild(new TestNode);
    return g;
  }
  // The caller owns the returned reference. An index selects a child of the current tail, so {0,
  // 1} means the head, its child 0, then child 1 of that node; an empty list leaves the head
  // alone.
  static SoPath *path(SoNode *head, std::initializer_list<int> indices) {
    SoPath *p = new SoPath(head);
    p->ref();
    for (int i : indices) p->append(i);
    return p;
  }
};

}  // namespace

TEST_F(PathTest, NewPathAndHead) {
  SoPath *p = new SoPath;
  p->ref();
  EXPECT_EQ(p->getLength(), 0);
  SoGroup *g = group(1);
  p->setHead(g);
  EXPECT_EQ(p->getLength(), 1);
  EXPECT_EQ(p->getHead(), g);
  EXPECT_EQ(p->getIndex(0), -1);
  EXPECT_EQ(g->getRefCount(), 2) << "the path references its nodes";
  p->unref();
  EXPECT_EQ(g->getRefCount(), 1);
  EXPECT_EQ(g->getChildren()->getNumPathAuditors(), 0) << "a dead path leaves the child list";
  g->unref();
}

// Inserting before the path's child shifts its index, inserting after it
// changes nothing, removing it cuts the path, replacing it ends the path at
// the replacement.
TEST_F(PathTest, ChildListKeepsPathsValid) {
  SoGroup *a = group(3);
  SoPath *p = path(a, {2});
  SoNode *c2 = a->getChild(2);

  a->insertChild(new TestNode, 0);
  EXPECT_EQ(p->getIndex(1), 3);
  EXPECT_EQ(p->getNode(1), c2);
  a->insertChild(new TestNode, 4);
  EXPECT_EQ(p->getIndex(1), 3);
  a->removeChild(0);
  EXPECT_EQ(p->getIndex(1), 2) << "removing an earlier child shifts back";
  // Index 2 is now the path's own child. Both the list and the path let go of it, so c2 must not
  // be used after this.
  a->removeChild(2);
  EXPECT_EQ(p->getFullLength(), 1) << "cut just before the removed child";

  // Replacing a node in the middle of a path ends it at the replacement.
  SoGroup *inner = new SoGroup;
  // This reference keeps inner alive after outer takes its place, so that its child list can still
  // be asked at the end.
  inner->ref();
  inner->addChild(new TestNode);
  inner->addChild(new TestNode);
  a->replaceChild(1, inner);
  SoPath *q = path(a, {1, 1});
  EXPECT_EQ(q->getFullLength(), 3);
  TestNode *repl = new TestNode;
  inner->replaceChild(1, repl);
  ASSERT_EQ(q->getFullLength(), 3);
  EXPECT_EQ(q->getNode(2), repl);
  TestNode *outer = new TestNode;
  a->replaceChild(1, outer);
  ASSERT_EQ(q->getFullLength(), 2);
  EXPECT_EQ(q->getTail(), outer);
  EXPECT_EQ(q->getIndex(1), 1);
  EXPECT_EQ(inner->getChildren()->getNumPathAuditors(), 0);
  inner->unref();

  p->unref();
  q->unref();
  a->unref();
}

TEST_F(PathTest, ChildListEdges) {
  CountingGroup *g = new CountingGroup;
  g->ref();
  for (int i = 0; i < 3; i++) g->addChild(new TestNode);
  SoNode *c0 = g->getChild(0);

  // Reading past the end neither lengthens the list nor makes NULL children.
  EXPECT_EQ(g->getChild(7), nullptr);
  EXPECT_EQ((*g->getChildren())[5], nullptr);
  EXPECT_EQ(g->getNumChildren(), 3);

  // Changes at indices that name no child are refused.
  g->notified = 0;
  TestNode *spare = new TestNode;
  // With a reference of its own, spare survives the refused calls, and a count still at 1 shows
  // that the list kept none.
  spare->ref();
  // (The group itself appends at such an index; its list refuses.)
  g->getChildren()->remove(3);
  g->getChildren()->set(5, spare);
  g->getChildren()->insert(spare, 9);
  EXPECT_EQ(spare->getRefCount(), 1);
  spare->unref();
  EXPECT_EQ(g->getNumChildren(), 3);
  EXPECT_EQ(posts.size(), 3u);
  EXPECT_EQ(g->notified, 0);

  // Replacing a child with itself keeps it alive.
  int before = TestNode::destroyed;
  // The list holds the sole reference to c0. Releasing the old child before referencing the new
  // one would destroy the very node being put in.
  g->replaceChild(0, c0);
  EXPECT_EQ(TestNode::destroyed, before);
  EXPECT_EQ(c0->getRefCount(), 1);
  EXPECT_EQ(g->getChild(0), c0);

  // truncate past the end removes nothing and still notifies.
  g->notified = 0;
  g->getChildren()->truncate(3);
  EXPECT_EQ(g->notified, 1);
  EXPECT_EQ(g->getNumChildren(), 3);

  // A child's change reaches the parent; a removed child no longer does.
  g->notified = 0;
  // Keeps c0 alive past its removal, so that it can notify once more without a parent.
  c0->ref();
  c0->startNotify();
  EXPECT_EQ(g->notified, 1);
  g->removeChild(0);
  g->notified = 0;
  c0->startNotify();
  EXPECT_EQ(g->notified, 0);
  c0->unref();

  g->removeAllChildren();
  // One of the three is c0, destroyed by the unref above; the other two go with removeAllChildren.
  // The spare node died before the count was taken.
  EXPECT_EQ(TestNode::destroyed, before + 3);
  g->unref();
}

TEST_F(PathTest, ForkEqualityCopyAndContainment) {
  SoGroup *a = group(0);
  SoGroup *g0 = group(3);
  a->addChild(g0);
  a->addChild(group(0));
  g0->unref();
  a->getChild(1)->unref();
  SoGroup *other = group(2);

  // findFork gives the index of the last node the paths share: {0, 1} and {0, 2} share a and g0,
  // so 1; {1} and {0} share just the head, so 0; different heads give -1. In that last case p2 is
  // ignored and a path in other is used.
  struct ForkCase {
    std::initializer_list<int> p1, p2;
    bool sameHead;
    int fork;
  } forks[] = {
      {{0, 1}, {0, 2}, true, 1}, {{0}, {0, 2}, true, 1}, {{1}, {0}, true, 0},
      {{0, 1}, {0, 1}, true, 2}, {{0}, {0}, false, -1},
  };
  for (const ForkCase &c : forks) {
    SoPath *p1 = path(a, c.p1);
    SoPath *p2 = c.sameHead ? path(a, c.p2) : path(other, {0});
    EXPECT_EQ(p1->findFork(p2), c.fork);
    p1->unref();
    p2->unref();
  }

  SoPath *p = path(a, {0, 1});
  SoPath *same = path(a, {0, 1});
  SoPath *differ = path(a, {0, 2});
  EXPECT_TRUE(*p == *same);
  EXPECT_FALSE(*p == *differ) << "same length, different index";
  EXPECT_TRUE(p->containsNode(g0));
  EXPECT_FALSE(p->containsNode(other));
  SoPath *tail = path(g0, {1});
  EXPECT_TRUE(p->containsPath(tail));
  EXPECT_FALSE(differ->containsPath(tail)) << "nodes differ";
  EXPECT_FALSE(tail->containsPath(p));

  // copy(1, 0) of a path of three nodes: the last two.
  SoPath *c = p->copy(1, 0);
  c->ref();
  ASSERT_EQ(c->getFullLength(), 2);
  EXPECT_EQ(c->getHead(), g0);
  EXPECT_EQ(c->getIndex(1), 1);
  EXPECT_EQ(*c, *tail);
  SoPath *c2 = p->copy(0, 2);
  c2->ref();
  EXPECT_EQ(c2->getFullLength(), 2);
  c->unref();
  c2->unref();

  // Appending a path that starts at the tail or at a child of it.
  SoPath *built = path(a, {});
  built->append(tail);
  EXPECT_EQ(*built, *p);
  SoPath *fromTail = path(a, {0});
  // Both paths meet in g0, which must appear once in the result: a, g0, child 1.
  fromTail->append(tail);
  EXPECT_EQ(*fromTail, *p);

  for (SoPath *x : {p, same, differ, tail, built, fromTail}) x->unref();
  other->unref();
  a->unref();
}

TEST_F(PathTest, AppendRefusesNodesThatAreNotChildren) {
  SoGroup *a = group(2);
  SoPath *p = path(a, {});
  p->append(5);
  EXPECT_EQ(p->getFullLength(), 1);
  TestNode *stranger = new TestNode;
  stranger->ref();
  p->append(stranger);
  EXPECT_EQ(p->getFullLength(), 1);
  p->append(1);
  p->append(0);  // the tail has no children
  EXPECT_EQ(p->getFullLength(), 2);
  EXPECT_EQ(posts.size(), 3u);
  stranger->unref();
  p->unref();
  a->unref();
}

TEST_F(PathTest, PublicLengthStopsAtFirstNonGroup) {
  SoGroup *a = group(0);
  KitNode *kit = new KitNode;
  a->addChild(kit);
  TestNode *part = new TestNode;
  kit->kids->append(part);
  SoPath *p = path(a, {0, 0});
  // The public length counts up to and including the first node with hidden children: a and the
  // kit make 2, while the full length also counts the part.
  EXPECT_EQ(p->getLength(), 2);
  EXPECT_EQ(p->getFullLength(), 3);
  EXPECT_EQ(p->getTail(), kit);
  SoFullPath *full = new SoFullPath(a);
  full->ref();
  full->append(0);
  full->append(0);
  EXPECT_EQ(full->getLength(), 3);
  EXPECT_EQ(full->getTail(), part);
  // Cutting below the kit and growing again recomputes the public length.
  p->truncate(1);
  EXPECT_EQ(p->getLength(), 1);
  p->append(0);
  EXPECT_EQ(p->getLength(), 2);
  full->unref();
  p->unref();
  a->unref();
}

TEST_F(PathTest, PathListSortUniquifyFind) {
  SoGroup *a = group(0);
  SoGroup *g0 = group(3);
  a->addChild(g0);
  a->addChild(new TestNode);
  g0->unref();
  SoPathList list;
  list.append(path(a, {0, 2}));
  list.append(path(a, {0}));
  list.append(path(a, {1}));
  // Releases the references from path(), so the list alone keeps the paths alive.
  for (int i = 0; i < 3; i++) list[i]->unref();
  // Order follows the child indices, with a path before its own extensions: {0}, {0, 2}, {1}.
  list.sort();
  ASSERT_EQ(list.getLength(), 3);
  EXPECT_EQ(list[0]->getFullLength(), 2);
  EXPECT_EQ(list[1]->getFullLength(), 3);
  EXPECT_EQ(list[2]->getIndex(1), 1);
  SoPath *probe = path(a, {1});
  EXPECT_EQ(list.findPath(*probe), 2);
  // A path that runs on through the end of another is dropped as covered: {0, 2} lies below {0},
  // so {0} and {1} remain.
  list.uniquify();
  ASSERT_EQ(list.getLength(), 2);
  EXPECT_EQ(list[0]->getFullLength(), 2);
  EXPECT_EQ(list[0]->getIndex(1), 0);
  EXPECT_EQ(list[1]->getIndex(1), 1);
  EXPECT_EQ(list.findPath(*probe), 1);
  probe->unref();
  list.truncate(0);
  a->unref();
}

TEST_F(PathTest, CompactPathListLayout) {
  SoGroup *a = group(0);
  SoGroup *g0 = group(4);
  a->addChild(g0);
  a->addChild(new TestNode);
  g0->unref();
  SoPathList list;
  list.append(path(a, {0, 2}));
  list.append(path(a, {0, 3}));
  list.append(path(a, {1}));
  for (int i = 0; i < 3; i++) list[i]->unref();

  SoCompactPathList compact(list);
  ASSERT_EQ(compact.getArraySize(), 16);
  // A node's entry is its child count, then the child indices, then the array positions of those
  // children's entries. The head at 0 has children 0 and 1 with entries at 5 and 12; the entry at
  // 5 has children 2 and 3 at 10 and 11, and a leaf is a single 0. That uses 13 of the 16
  // integers.
  const int expected[] = {2, 0, 1, 5, 12, 2, 2, 3, 10, 11, 0, 0, 0};
  for (int i = 0; i < 13; i++) EXPECT_EQ(compact.getArray()[i], expected[i]) << "at " << i;

  int n;
  const int *idx;
  compact.getChildren(n, idx);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(idx[0], 0);
  EXPECT_EQ(idx[1], 1);
  EXPECT_TRUE(compact.push(0));
  compact.getChildren(n, idx);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(idx[0], 2);
  EXPECT_EQ(idx[1], 3);
  // A push off the paths returns FALSE but still counts as a level, so it needs its own pop.
  EXPECT_FALSE(compact.push(1)) << "no path takes child 1 here";
  compact.getChildren(n, idx);
  EXPECT_EQ(n, 0) << "off the paths nothing is read before the array";
  compact.pop();
  compact.getChildren(n, idx);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(compact.push(3));
  compact.getChildren(n, idx);
  EXPECT_EQ(n, 0);
  compact.pop();
  compact.pop();
  EXPECT_TRUE(compact.push(1));
  // Returns to the head without a matching pop.
  compact.reset();
  compact.getChildren(n, idx);
  EXPECT_EQ(n, 2);

  // Paths with different heads are reported and still packed.
  SoGroup *b = group(1);
  list.append(path(b, {0}));
  list[3]->unref();
  posts.clear();
  SoCompactPathList mixed(list);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_NE(posts[0].find("Not all paths have same head node"), std::string::npos);
  list.truncate(0);
  b->unref();
  a->unref();
}

// Paths far deeper than 128 nodes fit the position stack.
TEST_F(PathTest, CompactPathListOnDeepPath) {
  const int depth = 300;
  SoGroup *head = group(0);
  SoGroup *g = head;
  for (int i = 0; i < depth; i++) {
    SoGroup *child = new SoGroup;
    // The leaf takes index 0, which puts the next group, and so the path, at index 1.
    g->addChild(new TestNode);
    g->addChild(child);
    g = child;
  }
  SoPath *p = new SoPath(head);
  p->ref();
  for (int i = 0; i < depth; i++) p->append(1);
  SoPathList list;
  list.append(p);
  SoCompactPathList compact(list);
  for (int i = 0; i < depth; i++) ASSERT_TRUE(compact.push(1)) << "at depth " << i;
  int n;
  const int *idx;
  compact.getChildren(n, idx);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(compact.push(0));
  EXPECT_FALSE(compact.push(0));
  // Undoes the two failed pushes; without these pops the 300 that follow would end two levels
  // below the head.
  compact.pop();
  compact.pop();
  for (int i = 0; i < depth; i++) compact.pop();
  compact.getChildren(n, idx);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(idx[0], 1);
  list.truncate(0);
  p->unref();
  head->unref();
}

TEST_F(PathTest, NodeListReferencesUnlessTold) {
  TestNode *n = new TestNode;
  n->ref();
  SoNodeList list;
  list.append(n);
  EXPECT_EQ(n->getRefCount(), 2);
  list.truncate(0);
  // Switched while the list is empty, so no node is released that was not referenced, or the
  // reverse.
  list.addReferences(FALSE);
  list.append(n);
  EXPECT_EQ(n->getRefCount(), 1);
  EXPECT_EQ(list[0], n);
  EXPECT_EQ(list[3], nullptr);
  EXPECT_EQ(list.getLength(), 1);
  n->unref();
}

TEST_F(PathTest, PathsFoundByName) {
  SoGroup *a = group(1);
  SoPath *p1 = path(a, {});
  SoPath *p2 = path(a, {0});
  p1->setName("route");
  p2->setName("route");
  EXPECT_EQ(SoPath::getByName("route"), p2);
  SoPathList found;
  // The most recently named path comes first in the list, and the single lookup returns the same
  // one.
  EXPECT_EQ(SoPath::getByName("route", found), 2);
  EXPECT_EQ(found[0], p2);
  EXPECT_EQ(found[1], p1);
  found.truncate(0);
  EXPECT_EQ(SoPath::getByName("nowhere"), nullptr);
  p1->unref();
  p2->unref();
  a->unref();
}

TEST_F(PathTest, CallbackList) {
  // Static storage lets the lambdas use it without a capture, which they need in order to convert
  // to function pointers.
  static std::string calls;
  calls.clear();
  SoCallbackList list;
  auto f = [](void *u, void *d) {
    calls += static_cast<const char *>(u);
    calls += static_cast<const char *>(d);
  };
  auto g = [](void *u, void *) { calls += static_cast<const char *>(u); };
  list.addCallback(nullptr, nullptr);
  list.addCallback(f, const_cast<char *>("a"));
  list.addCallback(g, const_cast<char *>("b"));
  list.addCallback(f, const_cast<char *>("a"));
  EXPECT_EQ(list.getNumCallbacks(), 3);
  list.invokeCallbacks(const_cast<char *>("."));
  // The null callback was not stored; f adds its data and the call's, g just its own, giving "a.",
  // "b" and "a." in order of registration.
  EXPECT_EQ(calls, "a.ba.");
  // Removes the first entry in which function and data both match; the second f with the same data
  // stays, now after g.
  list.removeCallback(f, const_cast<char *>("a"));
  calls.clear();
  list.invokeCallbacks(const_cast<char *>("!"));
  EXPECT_EQ(calls, "ba!");
  list.removeCallback(f, const_cast<char *>("zz"));
  EXPECT_EQ(list.getNumCallbacks(), 2);
}
