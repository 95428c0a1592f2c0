// Reading and writing objects: DEF/USE, write passes, errors, groups,
// unknown nodes, paths and the database's read functions.
#include <gtest/gtest.h>

#include "ObjectTestSupport.h"
#include "SoByteStream.h"
#include "SoDebug.h"
#include "SoPath.h"
#include "SoMFVec3f.h"
#include "SoSFFloat.h"
#include "SoPathList.h"
#include "SoUnknownNode.h"
#include "SoUpgrader.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Round trips of scene text carry most of these tests: readText turns a string into a root
// separator, the test takes a reference, checks the nodes, and often writes them with writeNode
// and reads that output again to compare. Errors are caught by a ReadErrors object that must be in
// scope before the read whose messages it should hold. SetUp registers the test classes before
// each body, since type names in the texts are looked up during reading. Path tests go through
// SoDB::read and a write action directly, because readText and writeNode deal in nodes.
class Objects : public ::testing::Test {
 protected:
  void SetUp() override { initObjectTestClasses(); }
};

TEST_F(Objects, SharedNodeIsDefinedOnceAndUsedAfterwards) {
  const std::string src =
      "#VRML V1.0 ascii\n"
      "Separator { DEF A TestNode { a 1.5 c [1,2,3,4,5] } Group { USE A } DEF B TestNode { b 7 } }\n";
  SoSeparator *root = readText(src);
  ASSERT_NE(root, nullptr);
  // The root comes back with a count of zero, as ReadAllShapes checks, so the test takes the
  // reference that keeps it alive and the closing unref destroys it.
  root->ref();
  ASSERT_EQ(root->getNumChildren(), 3);
  SoGroup *g = static_cast<SoGroup *>(root->getChild(1));
  // Pointer equality is the point here: USE must hand out the very node that DEF made, not an
  // equal copy.
  EXPECT_EQ(g->getChild(0), root->getChild(0));
  EXPECT_EQ(root->getChild(0)->getName(), SbName("A"));

  std::string out = writeNode(root);
  // With start position 0, rfind can match only at the beginning, so this is a prefix test that
  // does not scan the rest of the text.
  EXPECT_EQ(out.rfind("#VRML V1.0 ascii\n\n", 0), 0u) << out;
  auto count = [&](const std::string &s) {
    size_t n = 0;
    for (size_t p = out.find(s); p != std::string::npos; p = out.find(s, p + 1)) n++;
    return n;
  };
  // A has two parents, so it is written once in full and once as USE, and both carry the reference
  // number +0. B has one parent and keeps its bare name.
  EXPECT_EQ(count("DEF A+0 TestNode {"), 1u) << out;
  EXPECT_EQ(count("USE A+0"), 1u) << out;
  EXPECT_EQ(count("DEF B TestNode {"), 1u) << out;
  // The list breaks after four values.
  EXPECT_NE(out.find("4,\n"), std::string::npos) << out;
  // The values 1 to 5 must break after the fourth, so a 4 is followed by a line end and a 3 is
  // not.
  EXPECT_EQ(out.find("3,\n"), std::string::npos) << out;

  // Reading the output and writing it again gives the same bytes.
  SoSeparator *again = readText(out);
  ASSERT_NE(again, nullptr);
  again->ref();
  EXPECT_EQ(writeNode(again), out);
  again->unref();

  // Binary written by the writer reads back to the same ASCII.
  std::string bin = writeNode(root, true);
  ASSERT_EQ(bin.rfind("#Tessarin V2.0 binary  \n", 0), 0u);
  SoSeparator *fromBin = readText(bin);
  ASSERT_NE(fromBin, nullptr);
  fromBin->ref();
  // Binary output is judged through ASCII: the tree read from the binary form must give the same
  // text as the original tree.
  EXPECT_EQ(writeNode(fromBin), out);
  fromBin->unref();
  root->unref();
}

TEST_F(Objects, WritingTwiceRestartsReferenceNumbers) {
  SoSeparator *root = new SoSeparator;
  root->ref();
  TestNode *n = new TestNode;
  root->addChild(n);
  // Adding the same unnamed node twice forces a DEF and a USE, which for an empty name are written
  // as the number alone, "+0".
  root->addChild(n);
  std::string first = writeNode(root);
  EXPECT_NE(first.find("DEF +0 TestNode"), std::string::npos) << first;
  EXPECT_NE(first.find("USE +0"), std::string::npos) << first;
  // Numbers must start again for each write. If the count went on from the first write, this one
  // would say +1 and the two strings would differ.
  EXPECT_EQ(writeNode(root), first);
  root->unref();
}

TEST_F(Objects, NamesWithPeriodsReadBack) {
  SoSeparator *root = new SoSeparator;
  root->ref();
  TestNode *n = new TestNode;
  n->setName("part.one");
  ASSERT_EQ(n->getName(), SbName("part.one"));
  root->addChild(n);
  // The second add makes part.one a shared node, so its name is written with a reference number
  // that the reader must take off again without cutting at the period. The node x.y is added once
  // and covers the plain form.
  root->addChild(n);
  TestNode *m = new TestNode;
  m->setName("x.y");
  root->addChild(m);
  std::string out = writeNode(root);
  SoSeparator *back = readText(out);
  ASSERT_NE(back, nullptr) << out;
  back->ref();
  ASSERT_EQ(back->getNumChildren(), 3);
  EXPECT_EQ(back->getChild(0)->getName(), SbName("part.one"));
  EXPECT_EQ(back->getChild(0), back->getChild(1));
  EXPECT_EQ(back->getChild(2)->getName(), SbName("x.y"));
  back->unref();
  root->unref();
}

TEST_F(Objects, WrittenFilesCarryNoAddresses) {
  SoSeparator *root = new SoSeparator;
  root->ref();
  root->addChild(new TestNode);
  std::string out = writeNode(root);
  EXPECT_EQ(out.find("0x"), std::string::npos);
  // The file header does not trip this search, because its # is followed directly by V and not by
  // a space.
  EXPECT_EQ(out.find("# "), std::string::npos);
  root->unref();
}

// A piece of scene text without its header, paired with a part of the message that reading it must
// produce.
struct ErrorCase {
  const char *text;
  const char *message;
};

TEST_F(Objects, ReadErrorsFailTheRead) {
  // Each text breaks one rule. The DEF A case would make a group its own child, so a name whose
  // node is not finished yet cannot be used.
  const ErrorCase cases[] = {
      {"Separator { USE X }", "Unknown reference \"X\""},
      {"Separator { DEF }", "Invalid definition of }"},
      {"NoSuchClass { }", "Unknown class \"NoSuchClass\""},
      {"Separator { TestNode a 1 }", "Expected '{'; got 'a'"},
      {"Node { }", "class \"Node\" is an abstract class"},
      {"Separator { USE", "Premature end of file after USE"},
      {"DEF A Group { USE A }", "still being read"},
      {"Separator { Path { Group { } 1 0 } }", "Expected a Node but got a Path"},
  };
  for (const ErrorCase &c : cases) {
    // A fresh collector for each case keeps a message from an earlier text from satisfying a later
    // check.
    ReadErrors errors;
    SoSeparator *root = readText(std::string("#VRML V1.0 ascii\n") + c.text);
    // One bad child is enough to lose the whole result: the outer Separator has begun, yet no root
    // is returned.
    EXPECT_EQ(root, nullptr) << c.text;
    EXPECT_TRUE(errors.contains(c.message)) << c.text << " -> " << (errors.messages.empty() ? "" : errors.messages[0]);
    EXPECT_TRUE(errors.contains("line")) << c.text;
  }
}

TEST_F(Objects, UnknownReferenceMessageHasTheProgramPrefixAndLocation) {
  ReadErrors errors;
  EXPECT_EQ(readText("Separator { USE X }"), nullptr);
  ASSERT_FALSE(errors.messages.empty());
  EXPECT_NE(errors.messages[0].find("Tessarin read error: Unknown reference \"X\""), std::string::npos)
      << errors.messages[0];
  EXPECT_NE(errors.messages[0].find("\n\tOccurred at line   1 in <user-defined buffer in memory>"), std::string::npos)
      << errors.messages[0];
}

TEST_F(Objects, UnknownFieldSkipsToTheMatchingBrace) {
  ReadErrors errors;
  SoInput in;
  // The skip has to count braces. Stopping at the first closing brace, the one after 1, would
  // leave "3 }" in the input and spoil the next read.
  const std::string text = "TestNode { a 2 zz { 1 } 3 } TestNode { b 4 }";
  in.setBuffer(text.data(), text.size());
  SoNode *node = nullptr;
  EXPECT_FALSE(SoDB::read(&in, node));
  EXPECT_TRUE(errors.contains("Unknown field \"zz\""));
  // A failed read can still hand out the partly read node. Its count is zero, so a ref followed by
  // an unref is what destroys it.
  ASSERT_NE(node, nullptr);
  node->ref();
  node->unref();
  SoNode *next = nullptr;
  ASSERT_TRUE(SoDB::read(&in, next));
  ASSERT_NE(next, nullptr);
  next->ref();
  // Getting 4 from the second node shows that the input stood exactly behind the first node's
  // closing brace.
  EXPECT_EQ(static_cast<TestNode *>(next)->b.getValue(), 4);
  next->unref();
}

TEST_F(Objects, DeepNestingIsAReadErrorNotAStackOverflow) {
  std::string text;
  // The braces balance, so the text is well formed and depth is the one thing that can make this
  // read fail. The 200 levels further down must stay within the limit.
  for (int i = 0; i < 5000; i++) text += "Group { ";
  for (int i = 0; i < 5000; i++) text += "} ";
  ReadErrors errors;
  EXPECT_EQ(readText(text), nullptr);
  EXPECT_TRUE(errors.contains("nested more than"));

  std::string ok;
  for (int i = 0; i < 200; i++) ok += "Group { ";
  for (int i = 0; i < 200; i++) ok += "} ";
  SoSeparator *root = readText(ok);
  ASSERT_NE(root, nullptr);
  root->ref();
  root->unref();
}

TEST_F(Objects, ReadAllShapes) {
  // A lone Separator at the top level is returned as the root itself: its one child is the Group,
  // with no extra separator around it.
  SoSeparator *one = readText("Separator { Group { } }");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->getRefCount(), 0);
  one->ref();
  ASSERT_EQ(one->getNumChildren(), 1);
  EXPECT_EQ(one->getChild(0)->getTypeId(), SoGroup::getClassTypeId());
  one->unref();

  // Two top-level nodes have no common parent, so they become the children of a separator made to
  // hold them.
  SoSeparator *two = readText("Group { } TestNode { }");
  ASSERT_NE(two, nullptr);
  two->ref();
  EXPECT_EQ(two->getNumChildren(), 2);
  two->unref();

  // A single node that is not a Separator is wrapped as well, because the result type is
  // SoSeparator.
  SoSeparator *group = readText("Group { }");
  ASSERT_NE(group, nullptr);
  group->ref();
  ASSERT_EQ(group->getNumChildren(), 1);
  EXPECT_EQ(group->getChild(0)->getTypeId(), SoGroup::getClassTypeId());
  group->unref();

  // Empty input is not an error: it gives a separator without children, so a null result is left
  // to mean failure.
  SoSeparator *empty = readText("");
  ASSERT_NE(empty, nullptr);
  empty->ref();
  EXPECT_EQ(empty->getNumChildren(), 0);
  empty->unref();
}

TEST_F(Objects, ReadOfNodeAndPathCheckTheKind) {
  {
    ReadErrors errors;
    SoInput in;
    // The path itself is well formed, with index 0 naming the group's one child, so the read can
    // fail only because a node was asked for.
    const char *text = "Path { Group { TestNode { } } 1 0 }";
    in.setBuffer(text, strlen(text));
    SoNode *node = nullptr;
    EXPECT_FALSE(SoDB::read(&in, node));
    EXPECT_TRUE(errors.contains("looking for a node but got Path"));
  }
  {
    ReadErrors errors;
    SoInput in;
    const char *text = "} ";
    in.setBuffer(text, strlen(text));
    SoBase *base = nullptr;
    EXPECT_FALSE(SoDB::read(&in, base));
    EXPECT_TRUE(errors.contains("Extra characters ('}') found in input"));
  }
}

TEST_F(Objects, SecondInitRegistersNothing) {
  SoTypeList before;
  int n = SoType::getAllDerivedFrom(SoBase::getClassTypeId(), before);
  // The index is taken before the second init because it would move on if any node class claimed a
  // new slot.
  int nextIndex = SoNode::getNextActionMethodIndex();
  SoDB::init();
  SoTypeList after;
  EXPECT_EQ(SoType::getAllDerivedFrom(SoBase::getClassTypeId(), after), n);
  EXPECT_EQ(SoNode::getNextActionMethodIndex(), nextIndex);
}

TEST_F(Objects, NodeClassOrderFixesDataValues) {
  struct {
    const char *name;
    short data;
    const char *parent;
    bool creates;
  } rows[] = {{"Node", 0, "FieldContainer", false},
              {"Camera", 1, "Node", false},
              {"Group", 2, "Node", true},
              {"Separator", 5, "Group", true},
              {"Shape", 6, "Node", false},
              {"Cube", 21, "Shape", true},
              {"IndexedFaceSet", 30, "IndexedShape", true},
              {"UnknownNode", 84, "Node", true},
              {"Shuttle", 88, "Translation", true}};
  // Types are looked up by names without the So prefix, and getName gives the same short form
  // back, which is why the parent column is written that way.
  for (const auto &r : rows) {
    SoType t = SoType::fromName(r.name);
    ASSERT_FALSE(t.isBad()) << r.name;
    EXPECT_EQ(t.getData(), r.data) << r.name;
    EXPECT_EQ(t.getParent().getName(), SbName(r.parent)) << r.name;
    // Comparing with zero turns the toolkit's truth value into a bool, so that any nonzero value
    // counts as true.
    EXPECT_EQ(t.canCreateInstance() != 0, r.creates) << r.name;
  }
  // The upgrader base is registered but internal: no name lookup finds it.
  EXPECT_EQ(SoUpgrader::getClassTypeId().getName(), SbName("Upgrader"));
  EXPECT_TRUE(SoType::fromName("Upgrader").isBad());
  EXPECT_TRUE(SoType::fromName("SoV1Separator").isBad());
  // Version-1 files read an old Separator through its upgrader.
  SoUpgrader *u = SoUpgrader::getUpgrader("Separator", 1.0f);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->getTypeId().getName(), SbName("SoV1Separator"));
  // Taking and dropping a reference destroys the upgrader if nobody else holds it.
  u->ref();
  u->unref();
}

TEST_F(Objects, ChildStopFlagStopsGroupReading) {
  int stop = 1;
  // The flag is a static setting that applies to every SoInput, and it holds the address of a
  // local variable, not a copy of its value.
  SoInput::setChildStopFlag(&stop);
  const std::string text = "Group { Group { } Group { } Group { } }";
  {
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SoNode *node = nullptr;
    // With the flag at 1 the group stops before its first child. The read reports failure, but the
    // node is still handed out, with 0 of its 3 children.
    EXPECT_FALSE(SoDB::read(&in, node));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(static_cast<SoGroup *>(node)->getNumChildren(), 0);
    node->ref();
    node->unref();
  }
  {
    SoInput in;
    // The flag is still set here. This input opts out of it, so the same text is read in full.
    in.ignoreChildStop = TRUE;
    in.setBuffer(text.data(), text.size());
    SoNode *node = nullptr;
    EXPECT_TRUE(SoDB::read(&in, node));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(static_cast<SoGroup *>(node)->getNumChildren(), 3);
    node->ref();
    node->unref();
  }
  // The flag must be cleared before stop goes out of scope, or later reads would look through a
  // dangling pointer.
  SoInput::setChildStopFlag(nullptr);
}

TEST_F(Objects, PathsWriteAndReadBack) {
  SoSeparator *root = new SoSeparator;
  root->ref();
  SoGroup *g = new SoGroup;
  root->addChild(new TestNode);
  root->addChild(g);
  TestNode *leaf = new TestNode;
  g->addChild(new TestNode);
  g->addChild(leaf);
  SoPath *path = new SoPath(root);
  path->ref();
  // The first 1 picks g under root and the second picks leaf under g, so the path holds three
  // nodes: root, g and leaf.
  path->append(1);
  path->append(1);

  SoOutput out;
  // The buffer starts at 64 bytes and realloc lets the output enlarge it. Growing may move it, so
  // the pointer to read and free is the one from getBuffer, not the one from malloc.
  out.setBuffer(malloc(64), 64, realloc);
  SoWriteAction wa(&out);
  wa.apply(path);
  void *buf;
  size_t n;
  out.getBuffer(buf, n);
  std::string text(static_cast<char *>(buf), n);
  free(buf);
  EXPECT_NE(text.find("Path {"), std::string::npos) << text;

  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoPath *back = nullptr;
  ASSERT_TRUE(SoDB::read(&in, back)) << text;
  ASSERT_NE(back, nullptr);
  back->ref();
  EXPECT_EQ(back->getFullLength(), 3);
  // Comparison starts at index 1, because entry 0 is the head, which is nobody's child in the
  // path.
  EXPECT_EQ(back->getIndex(1), 1);
  EXPECT_EQ(back->getIndex(2), 1);
  back->unref();
  path->unref();
  root->unref();
}

// Writes a path list with one write action; ASCII or binary.
std::string writePathList(const SoPathList &list, bool binary) {
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  // The format has to be chosen before the action is applied, as the first bytes written already
  // depend on it.
  out.setBinary(binary ? TRUE : FALSE);
  SoWriteAction wa(&out);
  wa.apply(list);
  void *buf = nullptr;
  size_t n = 0;
  out.getBuffer(buf, n);
  // The length is passed along because binary output may contain zero bytes, at which a plain C
  // string would end.
  std::string s(static_cast<const char *>(buf), n);
  free(buf);
  return s;
}

// The paths read back name corresponding nodes: same lengths and indices,
// nodes of the same types, and one node read back for each node written
// (so paths that shared a head share the head read back).
void expectSamePaths(const SoPathList &written, const SoPathList &read, const std::string &what) {
  // A fatal assertion here returns from this helper only. The calling test carries on with its
  // next step.
  ASSERT_EQ(read.getLength(), written.getLength()) << what;
  std::map<const SoNode *, const SoNode *> forward, backward;
  for (int i = 0; i < written.getLength(); i++) {
    const SoPath *w = written[i], *r = read[i];
    ASSERT_EQ(r->getFullLength(), w->getFullLength()) << what << " path " << i;
    for (int j = 0; j < w->getFullLength(); j++) {
      if (j > 0) {
        EXPECT_EQ(r->getIndex(j), w->getIndex(j)) << what << " path " << i;
      }
      const SoNode *wn = w->getNode(j), *rn = r->getNode(j);
      EXPECT_EQ(rn->getTypeId(), wn->getTypeId()) << what << " path " << i;
      // emplace keeps an entry that exists and returns it, so the first meeting of a node records
      // its partner and later meetings compare against it. The forward map catches one written
      // node read back as two, and the backward map catches two written nodes read back as one.
      EXPECT_EQ(forward.emplace(wn, rn).first->second, rn) << what << " path " << i;
      EXPECT_EQ(backward.emplace(rn, wn).first->second, wn) << what << " path " << i;
    }
  }
}

// Builds a path by child indices from the head down: for example {0, 2} from a gives a, g and g's
// third child, while {} gives the head alone. The path is returned without a reference, so the
// caller must take one.
SoPath *makePath(SoNode *head, std::initializer_list<int> indices) {
  SoPath *p = new SoPath(head);
  for (int i : indices) p->append(i);
  return p;
}

// Several paths from one head: the head is written once, with every child
// any of them needs, however the paths are ordered and whichever is
// deepest. Checked through the write action and through byte streams.
TEST_F(Objects, PathListsSharingHeadsReadBackAsTheSamePaths) {
  // A { G { t t t t } t }, and B { t A } sharing A.
  SoGroup *a = new SoGroup;
  a->ref();
  SoGroup *g = new SoGroup;
  a->addChild(g);
  for (int i = 0; i < 4; i++) g->addChild(new TestNode);
  a->addChild(new TestNode);
  SoGroup *b = new SoGroup;
  b->ref();
  b->addChild(new TestNode);
  b->addChild(a);

  SoPath *a02 = makePath(a, {0, 2}), *a03 = makePath(a, {0, 3}), *a1 = makePath(a, {1});
  SoPath *a0 = makePath(a, {0}), *aHead = makePath(a, {}), *b0 = makePath(b, {0});
  // Child 1 of b is a, so this path ends at the same node as a1 but reaches it from another head.
  SoPath *b11 = makePath(b, {1, 1});
  SoPath *all[] = {a02, a03, a1, a0, aHead, b0, b11};
  // The same paths go into list after list, so the test holds its own reference to each until all
  // cases are done.
  for (SoPath *p : all) p->ref();

  // The first six cases are all the orders of a02, a03 and a1. The next four mix in paths that are
  // the beginning of a longer one, two more mix both heads, and the last names one path twice.
  const std::vector<std::vector<SoPath *>> cases = {
      {a02, a03, a1},     {a1, a03, a02},     {a03, a02, a1}, {a1, a02, a03}, {a02, a1, a03},
      {a03, a1, a02},     {a02, a0},          {a0, a03, a02}, {aHead, a03},   {a03, aHead, a1},
      {a02, b0, a1, a03}, {b0, a03, b11, a1}, {a03, a03},
  };
  for (size_t c = 0; c < cases.size(); c++) {
    SoPathList list;
    for (SoPath *p : cases[c]) list.append(p);
    for (bool binary : {false, true}) {
      const std::string what = "case " + std::to_string(c) + (binary ? " binary" : " ascii");
      const std::string text = writePathList(list, binary);
      SoInput in;
      in.setBuffer(text.data(), text.size());
      SoPathList read;
      ReadErrors errors;
      for (;;) {
        SoPath *p = nullptr;
        // The end of input and a failed read both leave the loop here. The checks that follow tell
        // them apart: no messages, and as many paths as were written.
        if (!SoDB::read(&in, p) || p == nullptr) break;
        read.append(p);
      }
      EXPECT_TRUE(errors.messages.empty())
          << what << ": " << (errors.messages.empty() ? "" : errors.messages[0]) << "\n"
          << text;
      expectSamePaths(list, read, what);
      read.truncate(0);

      SoByteStream stream;
      stream.convert(&list, binary ? TRUE : FALSE);
      SoPathList *back = SoByteStream::unconvert(&stream);
      ASSERT_NE(back, nullptr) << what;
      // The collector is the one from the file read above, still in scope, so errors raised while
      // unpacking the byte stream show up here.
      EXPECT_TRUE(errors.messages.empty()) << what;
      expectSamePaths(list, *back, what + " byte stream");
      // The list made by unconvert belongs to the caller: emptying it lets go of the paths, and
      // delete then frees the list itself.
      back->truncate(0);
      delete back;
    }
    list.truncate(0);
  }
  for (SoPath *p : all) p->unref();
  b->unref();
  a->unref();
}

TEST_F(Objects, PathIndicesNamingNoChildAreReadErrors) {
  // After the head come the number of indices and the indices. In turn the texts give an index
  // past the last child, a step into an empty group, a step below a node that is no group, a
  // negative index, a missing index and a count that is no number.
  const char *texts[] = {"Path { Group { Group { } } 1 5 }", "Path { Group { } 2 0 0 }", "Path { TestNode { } 1 0 }",
                         "Path { Group { } 1 -1 }",          "Path { Group { } 1 }",     "Path { Group { } x }"};
  for (const char *text : texts) {
    ReadErrors errors;
    SoInput in;
    in.setBuffer(text, strlen(text));
    SoPath *path = nullptr;
    EXPECT_FALSE(SoDB::read(&in, path)) << text;
    EXPECT_FALSE(errors.messages.empty()) << text;
    // A failed read may or may not hand out a path, so it is released only if there is one.
    if (path != nullptr) {
      path->ref();
      path->unref();
    }
  }
}

TEST_F(Objects, UnknownNodeKeepsDeclaredFieldsAndChildren) {
  const std::string text = "Thing { fields [ TestSFFloat size, TestSFInt count ] size 2.5 Group { } TestNode { } }";
  SoSeparator *root = readText(text);
  ASSERT_NE(root, nullptr);
  root->ref();
  ASSERT_EQ(root->getNumChildren(), 1);
  SoNode *n = root->getChild(0);
  ASSERT_EQ(n->getTypeId(), SoUnknownNode::getClassTypeId());
  SoUnknownNode *u = static_cast<SoUnknownNode *>(n);
  EXPECT_STREQ(u->getClassName(), "Thing");
  // Children of an unknown node do not count as ordinary children. They are reached only through
  // the hidden-child calls, which here report the Group and the TestNode.
  EXPECT_EQ(u->getNumChildren(), 0);
  EXPECT_EQ(u->getNumHiddenChildren(), 2);
  ASSERT_NE(u->getField("size"), nullptr);
  EXPECT_EQ(static_cast<TestSFFloat *>(u->getField("size"))->getValue(), 2.5f);

  std::string out = writeNode(u);
  EXPECT_NE(out.find("Thing {"), std::string::npos) << out;
  // The comma after size shows that count, declared but never given a value, is still in the list
  // at this first write.
  EXPECT_NE(out.find("fields [ TestSFFloat size,"), std::string::npos) << out;
  // Written again, the default field is no longer declared; from then on
  // the text stays the same.
  SoSeparator *back = readText(out);
  ASSERT_NE(back, nullptr) << out;
  back->ref();
  std::string second = writeNode(back->getChild(0));
  EXPECT_NE(second.find("fields [ TestSFFloat size ]"), std::string::npos) << second;
  SoSeparator *third = readText(second);
  ASSERT_NE(third, nullptr);
  third->ref();
  EXPECT_EQ(writeNode(third->getChild(0)), second);
  third->unref();
  back->unref();
  root->unref();
}

TEST_F(Objects, StandInsKeepFieldTextAndChildren) {
  const std::string text =
      "Separator { TestStandIn { screenArea 100 DEF C TestStandIn { width 2 height 3.5 } }"
      " Material { diffuseColor [ 1 0 0, # red\n 0 1 0 ] } USE C"
      " DrawStyle { style LINES } Info { string \"a \\\"b\\\" c\" } }";
  SoSeparator *root = readText(text);
  ASSERT_NE(root, nullptr);
  root->ref();
  ASSERT_EQ(root->getNumChildren(), 5);
  SoUnknownNode *sw = static_cast<SoUnknownNode *>(root->getChild(0));
  ASSERT_EQ(sw->getTypeId(), SoUnknownNode::getClassTypeId());
  EXPECT_STREQ(sw->getClassName(), "TestStandIn");
  ASSERT_EQ(sw->getNumKeptFields(), 1);
  // No fields list declares a type for screenArea, so its value is kept as the text from the file
  // and compared as a string.
  EXPECT_STREQ(sw->getKeptFieldValue(0), "100");
  ASSERT_EQ(sw->getNumHiddenChildren(), 1);
  // C is defined inside a hidden child and used outside it, so both places must lead to one node.
  EXPECT_EQ(sw->getHiddenChild(0), root->getChild(2));
  SoUnknownNode *cube = static_cast<SoUnknownNode *>(sw->getHiddenChild(0));
  EXPECT_EQ(cube->getNumKeptFields(), 2);
  EXPECT_STREQ(cube->getKeptFieldValue(1), "3.5");

  std::string out = writeNode(root);
  SoSeparator *back = readText(out);
  ASSERT_NE(back, nullptr) << out;
  back->ref();
  EXPECT_EQ(writeNode(back), out);
  back->unref();
  root->unref();
}

TEST_F(Objects, CopyKeepsValuesAndChildren) {
  SoSeparator *src = readText("Separator { DEF A TestNode { a 3 } Group { USE A } }");
  ASSERT_NE(src, nullptr);
  src->ref();
  SoNode *plain = src->copy(FALSE);
  plain->ref();
  EXPECT_EQ(writeNode(plain).find("a\t3") != std::string::npos, true);
  SoNode *full = src->copy(TRUE);
  ASSERT_NE(full, nullptr);
  full->ref();
  SoSeparator *fs = static_cast<SoSeparator *>(full);
  ASSERT_EQ(fs->getNumChildren(), 2);
  // Sharing survives the copy: USE A in the new tree points to the new tree's own first child, not
  // to a second copy.
  EXPECT_EQ(static_cast<SoGroup *>(fs->getChild(1))->getChild(0), fs->getChild(0));
  full->unref();
  plain->unref();
  src->unref();
}

// An unknown node keeps its fields apart from itself, so a copy must take
// each value from the original's own field, not from the place the copy's
// layout would give.
TEST_F(Objects, UnknownNodeCopyHasItsOwnFieldValues) {
  SoSeparator *root = readText("MyNode { fields [ SFFloat a, MFVec3f b ] a 1 b [1 2 3] }");
  ASSERT_NE(root, nullptr);
  root->ref();
  ASSERT_EQ(root->getNumChildren(), 1);
  SoUnknownNode *orig = static_cast<SoUnknownNode *>(root->getChild(0));
  ASSERT_EQ(orig->getTypeId(), SoUnknownNode::getClassTypeId());
  // This text is the yardstick for the rest of the test: the copy must write exactly this while
  // the original changes and after it is gone.
  const std::string written = writeNode(orig);

  SoNode *copied = orig->copy(FALSE);
  ASSERT_NE(copied, nullptr);
  copied->ref();
  ASSERT_EQ(copied->getTypeId(), SoUnknownNode::getClassTypeId());
  SoUnknownNode *dup = static_cast<SoUnknownNode *>(copied);
  EXPECT_STREQ(dup->getClassName(), "MyNode");
  SoSFFloat *a = static_cast<SoSFFloat *>(dup->getField("a"));
  SoMFVec3f *b = static_cast<SoMFVec3f *>(dup->getField("b"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, orig->getField("a"));
  EXPECT_NE(b, orig->getField("b"));
  // The copied field must name the copy as its container. A field still tied to the original would
  // point at a destroyed node once root is released.
  EXPECT_EQ(a->getContainer(), dup);
  EXPECT_EQ(a->getValue(), 1.0f);
  ASSERT_EQ(b->getNum(), 1);
  EXPECT_EQ(b->getValues(0)[0], SbVec3f(1, 2, 3));
  // The default flag has to be copied along with the value, because it decides whether a field is
  // written.
  EXPECT_FALSE(a->isDefault());
  EXPECT_EQ(writeNode(dup), written);

  // Changing the original leaves the copy as it was.
  static_cast<SoSFFloat *>(orig->getField("a"))->setValue(5);
  // Index 1 is one past the end of the single value, so the original's list grows to two while the
  // copy's must stay at one.
  static_cast<SoMFVec3f *>(orig->getField("b"))->set1Value(1, SbVec3f(4, 5, 6));
  EXPECT_EQ(a->getValue(), 1.0f);
  EXPECT_EQ(b->getNum(), 1);
  EXPECT_EQ(writeNode(dup), written);
  EXPECT_NE(writeNode(orig), written);
  // And the other way round.
  a->setValue(9);
  EXPECT_EQ(static_cast<SoSFFloat *>(orig->getField("a"))->getValue(), 5.0f);

  // Destroying the original first leaves the copy whole.
  root->unref();
  // The value was left at 9 above, so it goes back to 1 before the text is compared again.
  a->setValue(1);
  EXPECT_EQ(writeNode(dup), written);
  copied->unref();
}

// The container-wide value operations pair the fields of two unknown
// nodes through each node's own description.
TEST_F(Objects, UnknownNodesCompareAndCopyFieldValues) {
  const char *text = "MyNode { fields [ SFFloat a, MFVec3f b ] a 1 b [1 2 3] }";
  // Reading the text twice gives two nodes with separate field descriptions, so equality cannot
  // rest on a shared one.
  SoSeparator *r1 = readText(text), *r2 = readText(text);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  r1->ref();
  r2->ref();
  SoNode *n1 = r1->getChild(0), *n2 = r2->getChild(0);
  EXPECT_TRUE(n1->fieldsAreEqual(n2));
  static_cast<SoSFFloat *>(n2->getField("a"))->setValue(7);
  // Setting index 2 in a list of one value stretches it to three, the count n1 must show after the
  // copy.
  static_cast<SoMFVec3f *>(n2->getField("b"))->set1Value(2, SbVec3f(0, 0, 1));
  EXPECT_FALSE(n1->fieldsAreEqual(n2));
  EXPECT_FALSE(n2->fieldsAreEqual(n1));
  // The receiver is the target: n1 takes on the values of n2, and n2 stays as it is.
  n1->copyFieldValues(n2);
  EXPECT_TRUE(n1->fieldsAreEqual(n2));
  EXPECT_EQ(static_cast<SoSFFloat *>(n1->getField("a"))->getValue(), 7.0f);
  EXPECT_EQ(static_cast<SoMFVec3f *>(n1->getField("b"))->getNum(), 3);
  EXPECT_NE(n1->getField("b"), n2->getField("b"));

  // A node with other fields is neither equal nor copied from.
  SoSeparator *r3 = readText("MyNode { fields [ SFFloat a, SFFloat c ] a 2 c 3 }");
  ASSERT_NE(r3, nullptr);
  r3->ref();
  SoNode *n3 = r3->getChild(0);
  EXPECT_FALSE(n1->fieldsAreEqual(n3));
  n1->copyFieldValues(n3);
  EXPECT_EQ(static_cast<SoSFFloat *>(n1->getField("a"))->getValue(), 7.0f);
  EXPECT_TRUE(n1->fieldsAreEqual(n2));

  // A fresh unknown node has no fields to take defaults from: the values
  // stay as they are.
  n1->setToDefaults();
  EXPECT_EQ(static_cast<SoSFFloat *>(n1->getField("a"))->getValue(), 7.0f);
  EXPECT_FALSE(n1->hasDefaultValues());
  r3->unref();
  r2->unref();
  r1->unref();
}

TEST_F(Objects, FieldContainerTextAndDefaults) {
  TestNode *n = new TestNode;
  n->ref();
  EXPECT_TRUE(n->hasDefaultValues());
  // The string passed to set holds field names and values only, without the class name or braces.
  EXPECT_TRUE(n->set("a 2.5 b 4"));
  EXPECT_EQ(n->a.getValue(), 2.5f);
  EXPECT_FALSE(n->hasDefaultValues());
  SbString text;
  n->get(text);
  // The text is the body of the node in a file: it sets another node.
  EXPECT_NE(strstr(text.getString(), "2.5"), nullptr) << text.getString();
  TestNode *other = new TestNode;
  other->ref();
  EXPECT_TRUE(other->set(text.getString()));
  EXPECT_TRUE(other->fieldsAreEqual(n));
  other->unref();
  {
    ReadErrors errors;
    EXPECT_FALSE(n->set("nope 1"));
    EXPECT_TRUE(errors.contains("Unknown field \"nope\""));
  }
  n->setToDefaults();
  EXPECT_TRUE(n->hasDefaultValues());
  TestNode *m = new TestNode;
  m->ref();
  m->set("b 9");
  EXPECT_FALSE(n->fieldsAreEqual(m));
  // Copying goes from m into n. Afterwards b is 9 in both, and a has its default value in both.
  n->copyFieldValues(m);
  EXPECT_TRUE(n->fieldsAreEqual(m));
  m->unref();
  n->unref();
}

TEST_F(Objects, DebugNamesAndEnvironmentCache) {
  int x;
  EXPECT_STREQ(SoDebug::PtrName(&x), "<noName>");
  SoDebug::NamePtr("x", &x);
  EXPECT_STREQ(SoDebug::PtrName(&x), "x");
  setenv("GLIMMORA_OBJECTS_TEST_VAR", "one", 1);
  EXPECT_STREQ(SoDebug::GetEnv("GLIMMORA_OBJECTS_TEST_VAR"), "one");
  setenv("GLIMMORA_OBJECTS_TEST_VAR", "two", 1);
  // GetEnv remembers the value from its first lookup, so changing the environment later has no
  // effect. A variable must therefore be set before anything asks for it.
  EXPECT_STREQ(SoDebug::GetEnv("GLIMMORA_OBJECTS_TEST_VAR"), "one");
}

}  // namespace
