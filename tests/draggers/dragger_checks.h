// Checks and part look-ups the dragger tests share.
#ifndef GLIMMORA_TESTS_DRAGGERS_DRAGGER_CHECKS_H
#define GLIMMORA_TESTS_DRAGGERS_DRAGGER_CHECKS_H

#include <gtest/gtest.h>

#include <string>

#include "SbVec3f.h"
#include "SoBaseKit.h"
#include "SoSFNode.h"
#include "SoSwitch.h"

// Each coordinate of a within eps of b's.
inline void expectNear(const SbVec3f &a, const SbVec3f &b, float eps = 1e-4f) {
  for (int i = 0; i < 3; i++) EXPECT_NEAR(a[i], b[i], eps) << "axis " << i << ": " << a[i] << " vs " << b[i];
}

// The node a kit's part field holds; NULL when the kit has no such field
// or it is empty (nothing is made).
inline SoNode *partNode(SoBaseKit *kit, const std::string &name) {
  SoSFNode *f = static_cast<SoSFNode *>(kit->getField(name.c_str()));
  return f != nullptr ? f->getValue() : nullptr;
}

// The child a kit's switch part shows; -99 when the part is not there.
inline int whichChild(SoBaseKit *kit, const std::string &name) {
  SoNode *sw = partNode(kit, name);
  return sw != nullptr ? static_cast<SoSwitch *>(sw)->whichChild.getValue() : -99;
}

#endif
