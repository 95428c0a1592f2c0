#ifndef GLIMMORA_TESTS_BROWSERTESTSUPPORT_H
#define GLIMMORA_TESTS_BROWSERTESTSUPPORT_H

#include <cstdlib>
#include <string>

#include "EmissiveBaseColor.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoSeparator.h"
#include "SoWriteAction.h"
#include "SoLocateHighlightSeparator.h"
#include "SearchInlineAction.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlUnknownNode.h"
#include "WWWAnchor.h"
#include "WWWInline.h"

// The toolkit and the browser's node classes, registered once in the
// order the program registers them.
inline void initBrowserTests() {
  SoDB::init();
  VRML::initClasses();
}

// The scene read from text (referenced), or NULL.
inline SoSeparator *readBrowserScene(const std::string &text) {
  SoInput in;
  in.setBuffer(const_cast<char *>(text.data()), text.size());
  SoSeparator *root = SoDB::readAll(&in);
  if (root != nullptr) root->ref();
  return root;
}

// The scene written to text.
inline std::string writeScene(SoNode *node) {
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  SoWriteAction wa(&out);
  wa.apply(node);
  void *buf = nullptr;
  size_t size = 0;
  out.getBuffer(buf, size);
  std::string text(static_cast<char *>(buf), size);
  free(buf);
  return text;
}

#endif
