#ifndef GLIMMORA_TESTS_DIALOGTESTSUPPORT_H
#define GLIMMORA_TESTS_DIALOGTESTSUPPORT_H

// Reading the main window's message boxes from a test. Included after the
// toolkit's headers (Motif's message box header clashes with their macros).
#include <cstring>
#include <string>
#include <vector>

#include "EventPump.h"
#include "SoXt.h"

#include <X11/IntrinsicP.h>
#include <X11/CompositeP.h>
#include <Xm/MessageB.h>

namespace glimmora_test {

// The text of an XmString, segments joined by newlines (empty for none).
inline std::string textOf(XmString xs) {
  std::string out;
  XmStringContext ctx;
  if (xs == nullptr || !XmStringInitContext(&ctx, xs)) return out;
  char *text = nullptr;
  XmStringCharSet charset = nullptr;
  XmStringDirection dir;
  Boolean sep;
  bool first = true;
  while (XmStringGetNextSegment(ctx, &text, &charset, &dir, &sep)) {
    if (!first) out += "\n";
    first = false;
    out += text;
    XtFree(text);
    if (charset != nullptr) XtFree(charset);
  }
  XmStringFreeContext(ctx);
  return out;
}

// The managed message boxes called name below w, pop-ups included.
inline void findDialogs(Widget w, const char *name, std::vector<Widget> &found) {
  if (w == nullptr || !XtIsWidget(w) || w->core.being_destroyed) return;  // gadgets have no children
  if (strcmp(XtName(w), name) == 0 && XtIsManaged(w) && XmIsMessageBox(w)) found.push_back(w);
  if (XtIsComposite(w)) {
    CompositeWidget c = reinterpret_cast<CompositeWidget>(w);
    for (Cardinal i = 0; i < c->composite.num_children; i++) findDialogs(c->composite.children[i], name, found);
  }
  for (Cardinal i = 0; i < w->core.num_popups; i++) findDialogs(w->core.popup_list[i], name, found);
}

struct Box {
  std::string title, message;
};

// The open error boxes (title and message), left open.
inline std::vector<Box> errorBoxesShown(std::vector<Widget> *widgets = nullptr) {
  std::vector<Widget> found;
  findDialogs(SoXt::getTopLevelWidget(), "Error Dialog", found);
  std::vector<Box> boxes;
  for (Widget d : found) {
    XmString title = nullptr, message = nullptr;
    XtVaGetValues(d, XmNdialogTitle, &title, XmNmessageString, &message, nullptr);
    boxes.push_back({textOf(title), textOf(message)});
    XmStringFree(title);
    XmStringFree(message);
  }
  if (widgets != nullptr) *widgets = found;
  return boxes;
}

// The open error boxes (title and message), which are then closed; the loop
// runs until idle before (so that boxes on their way are there) and after
// (the boxes go in the loop's next phase; the next check starts without
// them).
inline std::vector<Box> takeErrorBoxes() {
  glimmora_pump::pumpUntilIdle();
  std::vector<Widget> found;
  std::vector<Box> boxes = errorBoxesShown(&found);
  for (Widget d : found) XtDestroyWidget(XtParent(d));
  glimmora_pump::pumpUntilIdle();
  return boxes;
}

}  // namespace glimmora_test

#endif
