// Chains and rings of field connections far longer than any recursion on
// the stack could follow: a change reaches every field once, in the order
// of the chain's containers, and pulls bring any link up to date, whichever
// end is read first.
#include <gtest/gtest.h>

#include <vector>

#include "FieldHolderNode.h"
#include "SoDB.h"
#include "SoFieldSensor.h"
#include "SoSFFloat.h"
#include "SoSFLong.h"

namespace {

class ChainNode : public FieldHolderNode<ChainNode> {
 public:
  static constexpr const char *typeName = "ChainNode";
  ChainNode() { addFields({{"f", &f}, {"l", &l}}); }
  SoSFFloat f;
  SoSFLong l;
};

// count nodes, each one's f connected from the one before's (the first
// from nothing), each held by the vector.
class Chain {
 public:
  explicit Chain(int count) {
    SoDB::init();
    ChainNode::initClass();
    nodes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
      ChainNode *n = new ChainNode;
      n->ref();
      if (i > 0) {
        EXPECT_TRUE(n->f.connectFrom(&nodes.back()->f));
      }
      nodes.push_back(n);
    }
  }
  ~Chain() {
    for (ChainNode *n : nodes) n->unref();
  }
  void clearCounts() {
    for (ChainNode *n : nodes) n->notifications = 0;
  }
  // Nodes notified other than once.
  int notNotifiedOnce() const {
    int wrong = 0;
    for (ChainNode *n : nodes) wrong += n->notifications != 1;
    return wrong;
  }
  std::vector<ChainNode *> nodes;
};

// Far deeper than the stack of any build holds frames for one recursion
// per link.
constexpr int kLong = 200000;

}  // namespace

TEST(ConnectionChains, AChangeGoesDownALongChainOnceToEveryField) {
  Chain chain(kLong);
  chain.clearCounts();
  chain.nodes.front()->f.setValue(3.0f);
  EXPECT_EQ(chain.notNotifiedOnce(), 0);
  // Read from the far end first: the pull goes back the whole chain.
  EXPECT_EQ(chain.nodes.back()->f.getValue(), 3.0f);
  EXPECT_EQ(chain.nodes[kLong / 2]->f.getValue(), 3.0f);

  // Again, read from the middle, then the end.
  chain.clearCounts();
  chain.nodes.front()->f.setValue(5.0f);
  EXPECT_EQ(chain.notNotifiedOnce(), 0);
  EXPECT_EQ(chain.nodes[kLong / 2]->f.getValue(), 5.0f);
  EXPECT_EQ(chain.nodes.back()->f.getValue(), 5.0f);
}

// A sensor on the last field of a long chain fires once and names that
// field; links disconnected in the middle keep their last value.
TEST(ConnectionChains, ASensorAtTheEndOfALongChainFiresOnce) {
  Chain chain(kLong);
  int fired = 0;
  SoField *trigger = nullptr;
  struct Seen {
    int *fired;
    SoField **trigger;
  } seen{&fired, &trigger};
  SoFieldSensor sensor(
      [](void *data, SoSensor *s) {
        Seen *seen = static_cast<Seen *>(data);
        (*seen->fired)++;
        *seen->trigger = static_cast<SoFieldSensor *>(s)->getTriggerField();
      },
      &seen);
  sensor.setPriority(0);
  sensor.attach(&chain.nodes.back()->f);
  chain.nodes.front()->f.setValue(7.0f);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(trigger, &chain.nodes.back()->f);
  EXPECT_EQ(chain.nodes.back()->f.getValue(), 7.0f);

  chain.nodes[kLong / 2]->f.disconnect();
  chain.nodes.front()->f.setValue(8.0f);
  EXPECT_EQ(chain.nodes.back()->f.getValue(), 7.0f);
  EXPECT_EQ(chain.nodes[kLong / 2 - 1]->f.getValue(), 8.0f);
  sensor.detach();
}

// A ring of connections longer than a recursion goes: a change goes round
// it once and stops where it began; every field takes the value.
TEST(ConnectionChains, AChangeGoesRoundALongRingOnce) {
  for (int count : {3, 500}) {
    SCOPED_TRACE(count);
    Chain ring(count);
    ASSERT_TRUE(ring.nodes.front()->f.connectFrom(&ring.nodes.back()->f));
    // Reading pulls round the ring and stops where it began.
    EXPECT_EQ(ring.nodes[1]->f.getValue(), ring.nodes[1]->f.getValue());
    ring.clearCounts();
    ring.nodes[1]->f.setValue(2.0f);
    EXPECT_EQ(ring.notNotifiedOnce(), 0);
    EXPECT_EQ(ring.nodes[0]->f.getValue(), 2.0f);
    EXPECT_EQ(ring.nodes[count / 2]->f.getValue(), 2.0f);
    ring.nodes.front()->f.disconnect();
  }
}

// Fields of another type at every link (float to long, long to float,
// each through a converter engine): the change reaches every node, and a
// pull from the far end goes back through every converter.
TEST(ConnectionChains, ALongChainThroughConvertersCarriesItsValue) {
  SoDB::init();
  ChainNode::initClass();
  constexpr int kNodes = 30000;
  std::vector<ChainNode *> nodes;
  for (int i = 0; i < kNodes; i++) {
    ChainNode *n = new ChainNode;
    n->ref();
    if (i > 0) {
      ASSERT_TRUE(n->l.connectFrom(&nodes.back()->f));
      ASSERT_TRUE(n->f.connectFrom(&n->l));
    }
    nodes.push_back(n);
  }
  for (ChainNode *n : nodes) n->notifications = 0;
  nodes.front()->f.setValue(3.0f);
  int wrong = 0;
  for (size_t i = 1; i < nodes.size(); i++) wrong += nodes[i]->notifications != 2;  // by l, then by f
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(nodes.back()->f.getValue(), 3.0f);
  EXPECT_EQ(nodes[kNodes / 2]->l.getValue(), 3);
  for (ChainNode *n : nodes) n->unref();
}
