#ifndef GLIMMORA_INLINEURL_H
#define GLIMMORA_INLINEURL_H

#include "VrmlURL.h"
#include "WWWInline.h"

// Fetches the world of one WWWInline node; whoever runs the request hands
// the scene to the node through inlineCB. The node is kept referenced while
// the request lives, so a request that outlives its world stays harmless.
class InlineURL : public VrmlURL {
 public:
  InlineURL(const SbString &url, WWWInline *node, WWWInlineDataReadyCB *cb);
  URL *copy() const override;

  WWWInline *inlineNode;
  WWWInlineDataReadyCB *inlineCB;

 protected:
  ~InlineURL() override;
};

#endif
