/*
 * Turns cursor movement and clicks over a separator's children into calls of two hooks supplied by
 * the program, one for highlighting and one for following a URL. handleEvent lets the base class
 * update the highlight, then calls the highlight hook if the anchor is or was lit and, on a
 * button-1 release while lit, the fetch hook. The hooks and their data are static, so one pair
 * serves all anchors.
 */
#include "WWWAnchor.h"

#include <charconv>

#include "SoFieldData.h"
#include "SoHandleEventAction.h"
#include "SoMouseButtonEvent.h"
#include "SoPickedPoint.h"

SoType WWWAnchor::classTypeId;
SoFieldData *WWWAnchor::fieldData = nullptr;
SbBool WWWAnchor::firstInstance = TRUE;
WWWAnchorCB *WWWAnchor::highlightURLcb = nullptr;
void *WWWAnchor::highlightURLdata = nullptr;
WWWAnchorCB *WWWAnchor::fetchURLcb = nullptr;
void *WWWAnchor::fetchURLdata = nullptr;
SbString WWWAnchor::emptyURL;

void WWWAnchor::initClass() {
  // The parent type must be registered before createType is given it by name.
  if (SoLocateHighlightSeparator::getClassTypeId().isBad()) SoLocateHighlightSeparator::initClass();
  classTypeId = SoType::createType(SoType::fromName("LocateHighlightSeparator"), "WWWAnchor", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
  emptyURL = "";
}

WWWAnchor::WWWAnchor() {
  // The first instance creates the shared table and registers the fields in it; a later one finds
  // the table and clears firstInstance, so nothing is added twice.
  if (fieldData == nullptr) {
    const SoFieldData **parent = SoLocateHighlightSeparator::getFieldDataPtr();
    fieldData = new SoFieldData(parent != nullptr ? *parent : nullptr);
  } else {
    firstInstance = FALSE;
  }
  if (firstInstance) {
    fieldData->addField(this, "name", &name);
    fieldData->addField(this, "description", &description);
    fieldData->addField(this, "map", &map);
    fieldData->addEnumValue("Mapping", "NONE", NONE);
    fieldData->addEnumValue("Mapping", "POINT", POINT);
  }
  name.setValue("<Undefined URL>");
  name.setContainer(this);
  description.setValue("");
  description.setContainer(this);
  map.setValue(NONE);
  map.setContainer(this);
  int num;
  const int *vals;
  const SbName *names;
  fieldData->getEnumData("Mapping", num, vals, names);
  map.setEnumTable(num, vals, names);
  isBuiltIn = TRUE;
}

WWWAnchor::~WWWAnchor() = default;

void WWWAnchor::setHighlightURLCallBack(WWWAnchorCB *cb, void *data) {
  highlightURLcb = cb;
  highlightURLdata = data;
}

void WWWAnchor::setFetchURLCallBack(WWWAnchorCB *cb, void *data) {
  fetchURLcb = cb;
  fetchURLdata = data;
}

void WWWAnchor::turnOffCurrentHighlight() {
  // This static call has no anchor at hand, so the hook must accept a null one.
  if (highlightURLcb != nullptr) highlightURLcb(emptyURL, highlightURLdata, nullptr);
  SoLocateHighlightSeparator::turnOffCurrentHighlight();
}

void WWWAnchor::handleEvent(SoHandleEventAction *action) {
  // Taken before the base class handles the event, which can change the state; otherwise the hook
  // would not hear that the cursor left.
  SbBool wasHighlighted = isHighlighted(action);
  SoLocateHighlightSeparator::handleEvent(action);
  SbBool highlighted = isHighlighted(action);
  // A program that installed no hooks shows and follows nothing.
  if ((highlighted || wasHighlighted) && highlightURLcb != nullptr)
    highlightURLcb(highlighted ? expandedURL : emptyURL, highlightURLdata, this);
  if (!highlighted || fetchURLcb == nullptr ||
      !SoMouseButtonEvent::isButtonReleaseEvent(action->getEvent(), SoMouseButtonEvent::BUTTON1))
    return;
  // A copy, because the point is appended to it and expandedURL must stay unchanged for the next
  // click.
  SbString url = expandedURL;
  if (map.getValue() == POINT) {
    const SoPickedPoint *pp = action->getPickedPoint();
    // With no picked point the URL goes out without coordinates.
    if (pp != nullptr) {
      SbVec3f p = pp->getObjectPoint();
      // "?x%2cy%2cz", each coordinate as %g would print it in the C locale.
      for (int i = 0; i < 3; i++) {
        char number[64];
        // to_chars writes no terminator, so one byte is held back for it. The point (1, 0.5, -2)
        // appends "?1%2c0.5%2c-2".
        auto end =
            std::to_chars(number, number + sizeof number - 1, static_cast<double>(p[i]), std::chars_format::general, 6)
                .ptr;
        *end = '\0';
        url += i == 0 ? "?" : "%2c";
        url += number;
      }
    }
  }
  fetchURLcb(url, fetchURLdata, this);
}

void WWWAnchor::windowLeave(SoHandleEventAction *action) {
  if (highlightURLcb != nullptr) highlightURLcb(emptyURL, highlightURLdata, this);
  SoLocateHighlightSeparator::windowLeave(action);
}
