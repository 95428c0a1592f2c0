#ifndef GLIMMORA_WWWANCHOR_H
#define GLIMMORA_WWWANCHOR_H

#include "SbString.h"
#include "SoLocateHighlightSeparator.h"
#include "SoSFEnum.h"
#include "SoSFString.h"

class WWWAnchor;

// Tells the browser which URL the cursor is over ("" for none), or which
// URL to follow.
typedef void WWWAnchorCB(const SbString &url, void *userData, WWWAnchor *anchor);

// A separator whose children take the browser to a URL when clicked. Its
// children light up while the cursor is over them; every change of that
// state goes to the highlight hook, a button-1 release over it to the
// fetch hook (with "?x%2cy%2cz" of the clicked object point for map POINT).
class WWWAnchor : public SoLocateHighlightSeparator {
 public:
  enum Mapping { NONE = 0, POINT = 1 };

  WWWAnchor();

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void *createInstance() { return new WWWAnchor; }
  static const SoFieldData **getFieldDataPtr() { return const_cast<const SoFieldData **>(&fieldData); }
  const SoFieldData *getFieldData() const override { return fieldData; }

  SoSFString name;
  SoSFString description;
  SoSFEnum map;

  // The absolute URL that the hooks receive (set by whoever read the world).
  SbString expandedURL;
  // Set with expandedURL when the world that names the anchor came from a
  // server: what it leads to is fetched with that world's trust.
  SbBool namedByServer = FALSE;

  static void setHighlightURLCallBack(WWWAnchorCB *cb, void *data);
  static void setFetchURLCallBack(WWWAnchorCB *cb, void *data);
  // Tells the highlight hook that no anchor is under the cursor and turns
  // the highlight off.
  static void turnOffCurrentHighlight();

  void handleEvent(SoHandleEventAction *action) override;
  void windowLeave(SoHandleEventAction *action) override;

 protected:
  ~WWWAnchor() override;

 private:
  static SoType classTypeId;
  static SoFieldData *fieldData;
  static SbBool firstInstance;
  static WWWAnchorCB *highlightURLcb;
  static void *highlightURLdata;
  static WWWAnchorCB *fetchURLcb;
  static void *fetchURLdata;
  static SbString emptyURL;
};

#endif
