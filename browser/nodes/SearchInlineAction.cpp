/*
 * Registers one method of its own in initClass, so that inlines are tested through
 * searchNoChildren while other nodes keep the handling inherited from SoSearchAction.
 */
#include "SearchInlineAction.h"

#include "WWWInline.h"

SO_ACTION_SOURCE(SearchInlineAction);

void SearchInlineAction::initClass() {
  SO_ACTION_INIT_CLASS(SearchInlineAction, SoSearchAction);
  addMethod(WWWInline::getClassTypeId(), searchInline);
}

SearchInlineAction::SearchInlineAction() { SO_ACTION_CONSTRUCTOR(SearchInlineAction); }

void SearchInlineAction::searchInline(SoAction *action, SoNode *node) {
  static_cast<WWWInline *>(node)->searchNoChildren(static_cast<SoSearchAction *>(action));
}
