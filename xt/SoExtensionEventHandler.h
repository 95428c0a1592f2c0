#ifndef GLIMMORA_SOEXTENSIONEVENTHANDLER_H
#define GLIMMORA_SOEXTENSIONEVENTHANDLER_H

#include <X11/Intrinsic.h>

// One handler of X extension events: the widget, the event type, the Xt
// event handler to call and its client data.
struct SoExtensionEventHandler {
  SoExtensionEventHandler(Widget w, int type, XtEventHandler p, XtPointer data)
      : widget(w), eventType(type), proc(p), clientData(data) {}

  Widget widget;
  int eventType;
  XtEventHandler proc;
  XtPointer clientData;
};

#endif
