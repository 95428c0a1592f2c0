#ifndef GLIMMORA_TESTS_ABORTAT_H
#define GLIMMORA_TESTS_ABORTAT_H

// A render action's abort callback for tests: while armed, it ends the
// render the `count`th time it is asked while `node` is the node being
// drawn (a node's own render asks once before it draws; shapes and cache
// lists ask again as they go). `asked` counts those times.
#include "SoGLRenderAction.h"
#include "SoNode.h"

struct AbortAt {
  SoGLRenderAction *action;
  SoNode *node;
  int count = 1;
  bool armed = true;
  int asked = 0;

  // Sets the callback on the action.
  void install() { action->setAbortCallback(callback, this); }
  static int callback(void *data) {
    AbortAt *a = static_cast<AbortAt *>(data);
    if (!a->armed || a->action->getCurPathTail() != a->node) return 0;
    return ++a->asked >= a->count ? 1 : 0;
  }
};

#endif
