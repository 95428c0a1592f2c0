// Shared fixture of the node-kit tests: start-up, nodes kept alive for
// the test, reading one node from text and writing a node to text, and
// catching posted read errors.
#ifndef GLIMMORA_TESTS_KIT_FIXTURE_H
#define GLIMMORA_TESTS_KIT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoDB.h"
#include "SoDebugError.h"
#include "SoInput.h"
#include "SoNodeKit.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoSeparator.h"
#include "SceneText.h"

// Collects the errors of one kind (read errors, debugging warnings)
// posted while it lives.
template <class Error>
struct ErrorCatcher {
  std::vector<std::string> messages;
  SoErrorHandlerCallback *oldCB;
  void *oldData;
  ErrorCatcher() : oldCB(Error::getHandlerCallback()), oldData(Error::getHandlerData()) {
    Error::setHandlerCallback(
        [](const SoError *e, void *data) {
          static_cast<ErrorCatcher *>(data)->messages.push_back(e->getDebugString().getString());
        },
        this);
  }
  ~ErrorCatcher() { Error::setHandlerCallback(oldCB, oldData); }
  bool saw(const char *text) const { return count(text) > 0; }
  int count(const char *text) const {
    int n = 0;
    for (const std::string &m : messages) n += m.find(text) != std::string::npos;
    return n;
  }
};
using ReadErrorCatcher = ErrorCatcher<SoReadError>;
using WarningCatcher = ErrorCatcher<SoDebugError>;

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
  // The root of a whole file with the given header, kept; NULL when
  // reading fails.
  SoSeparator *readFile(const char *header, const std::string &body) {
    std::string text = std::string(header) + "\n" + body;
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SoSeparator *root = SoDB::readAll(&in);
    if (root == nullptr) return nullptr;
    return keep(root);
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
