#include "SceneSize.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SoArray.h"
#include "SoChildList.h"
#include "SoMultipleCopy.h"
#include "SoNode.h"

namespace {

// Sums and products that stop at a ceiling (at most 2^62, so that adding
// two values under it never wraps).
struct Saturating {
  uint64_t ceiling;
  uint64_t add(uint64_t a, uint64_t b) const { return a + b > ceiling ? ceiling : a + b; }
  uint64_t mul(uint64_t a, uint64_t b) const {
    if (a == 0 || b == 0) return 0;
    return a > ceiling / b ? ceiling : a * b;
  }
};

// How many times a traversal passes through the children of n.
uint64_t copiesOfChildren(const SoNode *n, const Saturating &s) {
  if (n->isOfType(SoArray::getClassTypeId())) {
    const SoArray *a = static_cast<const SoArray *>(n);
    auto count = [](short v) { return uint64_t(v > 0 ? v : 0); };
    return s.mul(s.mul(count(a->numElements1.getValue()), count(a->numElements2.getValue())),
                 count(a->numElements3.getValue()));
  }
  if (n->isOfType(SoMultipleCopy::getClassTypeId()))
    return uint64_t(static_cast<const SoMultipleCopy *>(n)->matrix.getNum());
  return 1;
}

}  // namespace

uint64_t SceneSize::countInstances(SoNode *root, uint64_t limit, const SoNode *extraParent, SoNode *extraChild) {
  if (root == nullptr) return 0;
  const uint64_t maxLimit = uint64_t(1) << 61;
  const uint64_t over = (limit < maxLimit ? limit : maxLimit) + 1;
  const Saturating s{over};

  auto numChildren = [&](const SoNode *n) {
    const SoChildList *c = n->getChildren();
    int k = c != nullptr ? c->getLength() : 0;
    if (n == extraParent && extraChild != nullptr) k++;
    return k;
  };
  auto childAt = [&](const SoNode *n, int i) {
    const SoChildList *c = n->getChildren();
    const int k = c != nullptr ? c->getLength() : 0;
    return i < k ? (*c)[i] : extraChild;
  };

  // Depth first without recursion (worlds nest deeply); a node's total is
  // kept once all below it is counted.
  struct Frame {
    SoNode *node;
    int next;
    uint64_t below;
  };
  std::unordered_map<const SoNode *, uint64_t> total;
  std::unordered_set<const SoNode *> open;
  std::vector<Frame> stack;
  stack.push_back({root, 0, 0});
  open.insert(root);
  for (;;) {
    Frame &f = stack.back();
    if (f.next < numChildren(f.node)) {
      SoNode *child = childAt(f.node, f.next++);
      if (child == nullptr) continue;
      auto known = total.find(child);
      if (known != total.end()) {
        f.below = s.add(f.below, known->second);
        continue;
      }
      // A node below itself: no traversal of it would ever end.
      if (!open.insert(child).second) return over;
      stack.push_back({child, 0, 0});
      continue;
    }
    const uint64_t t = s.add(1, s.mul(copiesOfChildren(f.node, s), f.below));
    open.erase(f.node);
    total[f.node] = t;
    stack.pop_back();
    if (stack.empty()) return t;
    stack.back().below = s.add(stack.back().below, t);
  }
}
