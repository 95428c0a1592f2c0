#ifndef GLIMMORA_TESTS_SCENETEXT_H
#define GLIMMORA_TESTS_SCENETEXT_H

// Scene text in and out for tests: a node written to ASCII text, and the one
// node a text holds.

#include <cstdlib>
#include <string>

#include "SoDB.h"
#include "SoInput.h"
#include "SoNode.h"
#include "SoOutput.h"
#include "SoWriteAction.h"

// The ASCII scene text of a node, header included.
inline std::string writeScene(SoNode *node) {
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  SoWriteAction wa(&out);
  wa.apply(node);
  void *buf = nullptr;
  size_t n = 0;
  out.getBuffer(buf, n);
  std::string text(static_cast<const char *>(buf), n);
  free(buf);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// The one node of a text, referenced, or NULL when reading fails.
inline SoNode *readNode(const std::string &text) {
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoNode *node = nullptr;
  SbBool ok = SoDB::read(&in, node);
  if (node != nullptr) node->ref();
  if (!ok && node != nullptr) {
    node->unref();
    node = nullptr;
  }
  return node;
}

#endif
