#ifndef GLIMMORA_SOXT_H
#define GLIMMORA_SOXT_H

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "SbBasic.h"
#include "SbVec2s.h"

class SbPList;
class SoXtEventHandler;

// Start-up of the component library, its Xt event loop and the small widget
// operations every component uses. Static members only.
class SoXt {
 public:
  // Starts the library with an existing top-level widget: initialises the
  // database, the node kits and the interaction classes once, and ties the
  // sensor queues to Xt. Later calls and a NULL widget change nothing.
  static void init(Widget topLevelWidget);
  // Starts the library with an application shell of its own; answers the
  // main widget (the first one when the library is already started).
  static Widget init(const char *appName, const char *className = "Tessarin");

  // XtAppNextEvent and dispatchEvent for ever; returns only without a main
  // widget.
  static void mainLoop();
  // Core events go to XtDispatchEvent; extension events to the handler
  // registered for the event's widget and type (FALSE when there is none).
  static Boolean dispatchEvent(XEvent *event);

  static XtAppContext getAppContext();
  static Display *getDisplay();
  static Widget getTopLevelWidget() { return mainWidget; }

  // A shell is realized and mapped (raised when it has a window) or
  // unrealized; another widget is managed or unmanaged.
  static void show(Widget w);
  static void hide(Widget w);

  // Extension events are not selected on the server here: the caller
  // selects them itself.
  static void addExtensionEventHandler(Widget w, int extensionEventType, XtEventHandler proc, XtPointer clientData);
  static void removeExtensionEventHandler(Widget w, int extensionEventType, XtEventHandler proc, XtPointer clientData);
  // The widget of the event's window, and the first handler registered for
  // it and the event's type (proc NULL when none).
  static void getExtensionEventHandler(XEvent *event, Widget &w, XtEventHandler &proc, XtPointer &clientData);

  static void setWidgetSize(Widget w, const SbVec2s &size);
  static SbVec2s getWidgetSize(Widget w);
  // The widget when it is a shell, else its nearest shell ancestor.
  static Widget getShellWidget(Widget w);

  // An OK-only error box on the widget's shell, one or two texts, that does
  // not block the rest of the window; the box (NULL when the widget has no
  // shell). OK destroys it. Each line of the texts (a line feed ends one)
  // is shown on a line of its own, the second text from a new line, broken
  // and cut so that the box fits its screen: lines at most 600 pixels wide
  // (less on a screen narrower than 800), a word too wide for a line (a
  // path, a URL) cut in the middle, and of too many lines for the screen's
  // height the first and the last.
  static Widget createSimpleErrorDialog(Widget widget, const char *dialogTitle, const char *errorStr1,
                                        const char *errorStr2 = nullptr);
  // Gives such a box other lines.
  static void setSimpleErrorDialogText(Widget dialog, const char *errorStr1, const char *errorStr2 = nullptr);

  // The visual arguments for popup planes (QX_getPopupArgs).
  static int getPopupArgs(Display *d, int scr, ArgList args, int *n);

  // Puts the widget's window first in the shell's colormap-window list.
  static void addColormapToShell(Widget widget, Widget shell);

  // Compound strings of the default character set; decodeString answers
  // the text of the first segment, which the caller frees with XtFree.
  static XmString encodeString(const char *s);
  static char *decodeString(XmString xs);
  // A separator (a line break) to put between compound strings; the caller
  // frees it with XmStringFree. Take it here rather than from
  // XmStringSeparatorCreate, which loses memory when called many times.
  static XmString separatorString();

 private:
  static Widget mainWidget;
  static SoXtEventHandler *eventHandler;
  static SbPList *handlerList;

  static void initToolkit(Widget w);
};

#endif
