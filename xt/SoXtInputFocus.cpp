/*
 * Adds and removes a handler for the device's event mask on a widget.
 */
#include "SoXtInputFocus.h"

void SoXtInputFocus::enable(Widget w, XtEventHandler f, XtPointer data, Window) { addHandler(w, eventMask, f, data); }

void SoXtInputFocus::disable(Widget w, XtEventHandler f, XtPointer data) { removeHandler(w, eventMask, f, data); }
