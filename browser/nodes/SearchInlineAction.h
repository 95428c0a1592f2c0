#ifndef GLIMMORA_SEARCHINLINEACTION_H
#define GLIMMORA_SEARCHINLINEACTION_H

#include "SoSearchAction.h"
#include "SoSubAction.h"

// A search that finds inlines but never looks inside their children (and
// so never makes an inline fetch them).
class SearchInlineAction : public SoSearchAction {
  SO_ACTION_HEADER(SearchInlineAction);

 public:
  SearchInlineAction();
  static void initClass();

 private:
  static void searchInline(SoAction *action, SoNode *node);
};

#endif
