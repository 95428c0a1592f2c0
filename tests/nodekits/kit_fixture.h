// Shared fixture of the node-kit tests: start-up, nodes kept alive for
// the test, reading one node from text and writing a node to text, and
// catching posted read errors.
#ifndef GLIMMORA_TESTS_KIT_FIXTURE_H
#define GLIMMORA_TESTS_KIT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoDB.h"
#include "SoInput.h"
#include "SoNodeKit.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SceneText.h"

// Collects the read errors posted while it lives.
struct ReadErrorCatcher {
  std::vector<std::string> messages;
  SoErrorHandlerCallback *oldCB;
  void *oldData;
  ReadErrorCatcher() : oldCB(SoReadError::getHandlerCallback()), oldData(SoReadError::getHandlerData()) {
    SoReadError::setHandlerCallback(
        [](const SoError *e, void *data) {
          static_cast<ReadErrorCatcher *>(data)->messages.push_back(e->getDebugString().getString());
        },
        this);
  }
  ~ReadErrorCatcher() { SoReadError::setHandlerCallback(oldCB, oldData); }
  bool saw(const char *text) const {
    for (const std::string &m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
};

class KitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SoDB::init();
    SoNodeKit::init();
  }
  void TearDown() override {
    for (SoNode *n : kept) n->unref();
  }
  template <class T>
  T *keep(T *n) {
    n->ref();
    kept.push_back(n);
    return n;
  }
  // Reads one node; NULL when the read fails.
  SoNode *read(const std::string &body) {
    std::string text = "#VRML V1.0 ascii\n" + body;
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SoNode *node = nullptr;
    SbBool ok = SoDB::read(&in, node);
    if (node != nullptr) keep(node);
    if (!ok) return nullptr;
    return node;
  }
  static std::string write(SoNode *node) { return writeScene(node); }
  std::vector<SoNode *> kept;
};

#endif
