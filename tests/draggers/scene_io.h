// Writing a node to text and reading text back, for dragger tests.
#ifndef GLIMMORA_TESTS_DRAGGERS_SCENE_IO_H
#define GLIMMORA_TESTS_DRAGGERS_SCENE_IO_H

#include <cstdlib>
#include <string>

#include "SoDB.h"
#include "SoInput.h"
#include "SoNode.h"
#include "SoOutput.h"
#include "SoSeparator.h"
#include "SoWriteAction.h"

inline std::string writeToText(SoNode *node) {
  SoOutput out;
  out.setBuffer(malloc(1024), 1024, realloc);
  SoWriteAction write(&out);
  write.apply(node);
  void *buf;
  size_t size;
  out.getBuffer(buf, size);
  std::string text(static_cast<char *>(buf), size);
  free(buf);
  return text;
}

// The scene read from text (referenced; the caller unrefs it), or NULL.
inline SoSeparator *readFromText(const std::string &text) {
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoSeparator *root = SoDB::readAll(&in);
  if (root != nullptr) root->ref();
  return root;
}

#endif
