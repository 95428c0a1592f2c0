/*
 * Ties a fetch to one node by a counted reference: constructor takes it, destructor returns it,
 * and a copy takes its own.
 */
#include "InlineURL.h"

InlineURL::InlineURL(const SbString &url, WWWInline *node, WWWInlineDataReadyCB *cb)
    : VrmlURL(url), inlineNode(node), inlineCB(cb) {
  urlKind = INLINE_URL;
  if (inlineNode != nullptr) inlineNode->ref();
}

InlineURL::~InlineURL() {
  if (inlineNode != nullptr) inlineNode->unref();
}

URL *InlineURL::copy() const {
  InlineURL *u = new InlineURL(urlString, inlineNode, inlineCB);
  copyInto(u);
  return u;
}
