// Helpers for the object reader and writer tests: a node with a float, an
// integer and a float list, error capture, and reading and writing text.
#ifndef GLIMMORA_TESTS_BASE_OBJECTTESTSUPPORT_H
#define GLIMMORA_TESTS_BASE_OBJECTTESTSUPPORT_H

#include <cstdlib>
#include <string>
#include <vector>

#include "TestClasses.h"
#include "SoDB.h"
#include "SoError.h"
#include "SoGroup.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoSeparator.h"
#include "SoWriteAction.h"

// Collects read errors while alive.
class ReadErrors {
 public:
  ReadErrors() {
    // The current handler is saved before it is replaced, so nested collectors must end in reverse
    // order of creation, or a dead one could be reinstalled.
    oldCB = SoReadError::getHandlerCallback();
    oldData = SoReadError::getHandlerData();
    SoReadError::setHandlerCallback(collect, this);
  }
  ~ReadErrors() { SoReadError::setHandlerCallback(oldCB, oldData); }
  std::vector<std::string> messages;
  // Matches a substring of a single message; text split across two messages is not found.
  bool contains(const std::string &s) const {
    for (const std::string &m : messages)
      if (m.find(s) != std::string::npos) return true;
    return false;
  }

 private:
  // Being static, it gets its collector through the data pointer registered in the constructor.
  static void collect(const SoError *e, void *data) {
    static_cast<ReadErrors *>(data)->messages.push_back(e->getDebugString().getString());
  }
  SoErrorHandlerCallback *oldCB;
  void *oldData;
};

inline void initObjectTestClasses() { initTestClasses(); }

inline SoSeparator *readText(const std::string &text) {
  SoInput in;
  in.setBuffer(text.data(), text.size());
  return SoDB::readAll(&in);
}

inline std::string writeNode(SoNode *node, bool binary = false) {
  SoOutput out;
  // The block must come from malloc because realloc grows it once the output passes 64 bytes.
  out.setBuffer(malloc(64), 64, realloc);
  out.setBinary(binary ? TRUE : FALSE);
  SoWriteAction wa(&out);
  wa.apply(node);
  void *buf = nullptr;
  size_t n = 0;
  // Growth may have moved the block, so its present address is fetched here for the copy and the
  // free.
  out.getBuffer(buf, n);
  // The explicit length keeps zero bytes in binary output.
  std::string s(static_cast<const char *>(buf), n);
  free(buf);
  return s;
}

#endif
