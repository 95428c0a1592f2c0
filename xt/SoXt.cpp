#include "SoXt.h"

#include <X11/Shell.h>
#include <X11/Xutil.h>
#include <Xm/MessageB.h>

#include <string>
#include <vector>

#include "MessageLines.h"
#include "QxVisual.h"
#include "SbPList.h"
#include "SoDB.h"
#include "SoExtensionEventHandler.h"
#include "SoInteraction.h"
#include "SoNodeKit.h"
#include "SoXtEventHandler.h"

Widget SoXt::mainWidget = nullptr;
SoXtEventHandler *SoXt::eventHandler = nullptr;
SbPList *SoXt::handlerList = nullptr;

// The core protocol's event types end below this one.
static const int FIRST_EXTENSION_EVENT = 35;

void SoXt::initToolkit(Widget w) {
  mainWidget = w;
  SoDB::init();
  SoNodeKit::init();
  SoInteraction::init();
  eventHandler = new SoXtEventHandler(XtWidgetToApplicationContext(w));
}

void SoXt::init(Widget topLevelWidget) {
  if (mainWidget != nullptr || topLevelWidget == nullptr) return;
  initToolkit(topLevelWidget);
}

Widget SoXt::init(const char *appName, const char *className) {
  if (mainWidget != nullptr) return mainWidget;
  XtAppContext context;
  int argc = 1;
  char *argv[2] = {const_cast<char *>(appName), nullptr};
  Widget shell = XtAppInitialize(&context, const_cast<char *>(className), nullptr, 0, &argc, argv, nullptr, nullptr, 0);
  if (shell != nullptr) initToolkit(shell);
  return shell;
}

void SoXt::mainLoop() {
  if (mainWidget == nullptr) return;
  XtAppContext context = getAppContext();
  XEvent event;
  for (;;) {
    XtAppNextEvent(context, &event);
    dispatchEvent(&event);
  }
}

Boolean SoXt::dispatchEvent(XEvent *event) {
  if (event->type < FIRST_EXTENSION_EVENT) return XtDispatchEvent(event);
  Widget w;
  XtEventHandler proc;
  XtPointer clientData;
  getExtensionEventHandler(event, w, proc, clientData);
  if (proc == nullptr) return False;
  Boolean continueToDispatch = True;
  (*proc)(w, clientData, event, &continueToDispatch);
  return True;
}

XtAppContext SoXt::getAppContext() {
  return mainWidget != nullptr ? XtWidgetToApplicationContext(mainWidget) : nullptr;
}

Display *SoXt::getDisplay() { return mainWidget != nullptr ? XtDisplay(mainWidget) : nullptr; }

void SoXt::show(Widget w) {
  if (w == nullptr) return;
  if (XtIsShell(w)) {
    if (XtWindow(w) != 0) {
      XMapRaised(XtDisplay(w), XtWindow(w));
    } else {
      XtRealizeWidget(w);
      XMapWindow(XtDisplay(w), XtWindow(w));
    }
  } else {
    XtManageChild(w);
  }
}

void SoXt::hide(Widget w) {
  if (w == nullptr) return;
  if (XtIsShell(w))
    XtUnrealizeWidget(w);
  else
    XtUnmanageChild(w);
}

void SoXt::addExtensionEventHandler(Widget w, int extensionEventType, XtEventHandler proc, XtPointer clientData) {
  if (handlerList == nullptr) handlerList = new SbPList;
  handlerList->append(new SoExtensionEventHandler(w, extensionEventType, proc, clientData));
}

void SoXt::removeExtensionEventHandler(Widget w, int extensionEventType, XtEventHandler proc, XtPointer clientData) {
  if (handlerList == nullptr) return;
  for (int i = 0; i < handlerList->getLength(); i++) {
    SoExtensionEventHandler *h = static_cast<SoExtensionEventHandler *>((*handlerList)[i]);
    if (h->widget == w && h->eventType == extensionEventType && h->proc == proc && h->clientData == clientData) {
      handlerList->remove(i);
      delete h;
      return;
    }
  }
}

void SoXt::getExtensionEventHandler(XEvent *event, Widget &w, XtEventHandler &proc, XtPointer &clientData) {
  proc = nullptr;
  w = XtWindowToWidget(event->xany.display, event->xany.window);
  if (handlerList == nullptr) return;
  for (int i = 0; i < handlerList->getLength(); i++) {
    SoExtensionEventHandler *h = static_cast<SoExtensionEventHandler *>((*handlerList)[i]);
    if (h->widget == w && h->eventType == event->type) {
      proc = h->proc;
      clientData = h->clientData;
      return;
    }
  }
}

void SoXt::setWidgetSize(Widget w, const SbVec2s &size) {
  if (w == nullptr) return;
  Arg args[2];
  XtSetArg(args[0], XmNwidth, static_cast<Dimension>(size[0]));
  XtSetArg(args[1], XmNheight, static_cast<Dimension>(size[1]));
  XtSetValues(w, args, 2);
}

SbVec2s SoXt::getWidgetSize(Widget w) {
  if (w == nullptr) return SbVec2s(0, 0);
  Dimension width = 0, height = 0;
  Arg args[2];
  XtSetArg(args[0], XmNwidth, &width);
  XtSetArg(args[1], XmNheight, &height);
  XtGetValues(w, args, 2);
  return SbVec2s(static_cast<short>(width), static_cast<short>(height));
}

Widget SoXt::getShellWidget(Widget w) {
  while (w != nullptr && !XtIsShell(w)) w = XtParent(w);
  return w;
}

static void destroyDialogCB(Widget w, XtPointer, XtPointer) { XtDestroyWidget(w); }

namespace {

// The widest a message box's text is drawn, and what of the screen's
// width and height is left for the rest of the box (its symbol, margins,
// buttons, the window manager's frame).
const int kMessageWidthMost = 600;
const int kMessageWidthAround = 200;
const int kMessageHeightAround = 200;

// The text of an Error box in its message label's font: one or two texts
// (the second, when given, from a line of its own), each line of them on a
// line of its own, broken and cut so that the box fits its screen
// (MessageLines.h).
XmString errorDialogMessage(Widget dialog, const char *errorStr1, const char *errorStr2) {
  std::string text = errorStr1 != nullptr ? errorStr1 : "";
  if (errorStr2 != nullptr) text += std::string("\n") + errorStr2;
  Widget label = XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL);
  XmRenderTable font = nullptr;
  if (label != nullptr) XtVaGetValues(label, XmNrenderTable, &font, nullptr);
  auto width = [font](const std::string &line) {
    if (font == nullptr) return static_cast<int>(line.size()) * 8;
    XmString s = SoXt::encodeString(line.c_str());
    const int w = XmStringWidth(font, s);
    XmStringFree(s);
    return w;
  };
  int lineHeight = 16;
  if (font != nullptr) {
    XmString s = SoXt::encodeString("Xy");
    lineHeight = XmStringHeight(font, s);
    XmStringFree(s);
    if (lineHeight <= 0) lineHeight = 16;
  }
  Screen *screen = XtScreen(dialog);
  int maxWidth = WidthOfScreen(screen) - kMessageWidthAround;
  if (maxWidth > kMessageWidthMost) maxWidth = kMessageWidthMost;
  if (maxWidth < 100) maxWidth = 100;
  const int maxLines = (HeightOfScreen(screen) - kMessageHeightAround) / lineHeight;
  XmString msg = nullptr;
  for (const std::string &line : messageLines(text, maxWidth, maxLines, width)) {
    XmString next = SoXt::encodeString(line.c_str());
    if (msg == nullptr) {
      msg = next;
      continue;
    }
    XmString sep = SoXt::separatorString();
    XmString withSep = XmStringConcat(msg, sep);
    XmString both = XmStringConcat(withSep, next);
    XmStringFree(msg);
    XmStringFree(sep);
    XmStringFree(withSep);
    XmStringFree(next);
    msg = both;
  }
  return msg;
}

}  // namespace

Widget SoXt::createSimpleErrorDialog(Widget widget, const char *dialogTitle, const char *errorStr1,
                                     const char *errorStr2) {
  Widget shell = getShellWidget(widget);
  if (shell == nullptr) return nullptr;

  XmString title = encodeString(dialogTitle != nullptr ? dialogTitle : "");

  Arg args[2];
  int n = 0;
  XtSetArg(args[n], XmNautoUnmanage, False);
  n++;
  XtSetArg(args[n], XmNdialogTitle, title);
  n++;
  Widget dialog = XmCreateErrorDialog(shell, const_cast<char *>("Error Dialog"), args, n);
  XmStringFree(title);
  // The text is measured in the font the box shows it in.
  XmString msg = errorDialogMessage(dialog, errorStr1, errorStr2);
  XtVaSetValues(dialog, XmNmessageString, msg, nullptr);
  XmStringFree(msg);

  XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON));
  XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
  XtAddCallback(dialog, XmNokCallback, destroyDialogCB, nullptr);
  XtManageChild(dialog);
  return dialog;
}

void SoXt::setSimpleErrorDialogText(Widget dialog, const char *errorStr1, const char *errorStr2) {
  if (dialog == nullptr) return;
  XmString msg = errorDialogMessage(dialog, errorStr1, errorStr2);
  XtVaSetValues(dialog, XmNmessageString, msg, nullptr);
  XmStringFree(msg);
}

int SoXt::getPopupArgs(Display *d, int scr, ArgList args, int *n) { return QX_getPopupArgs(d, scr, args, n); }

void SoXt::addColormapToShell(Widget widget, Widget shell) {
  if (widget == nullptr || shell == nullptr || !XtIsShell(shell)) return;
  // Windows that do not exist yet cannot be listed (the server would
  // refuse the request).
  if (XtWindow(widget) == 0 || XtWindow(shell) == 0) return;
  Display *dpy = XtDisplay(shell);
  Window *old = nullptr;
  int count = 0;
  if (!XGetWMColormapWindows(dpy, XtWindow(shell), &old, &count)) {
    Window list[2] = {XtWindow(widget), XtWindow(shell)};
    XSetWMColormapWindows(dpy, XtWindow(shell), list, 2);
    return;
  }
  std::vector<Window> list;
  list.reserve(static_cast<size_t>(count) + 1);
  list.push_back(XtWindow(widget));
  for (int i = 0; i < count; i++) list.push_back(old[i]);
  XSetWMColormapWindows(dpy, XtWindow(shell), list.data(), static_cast<int>(list.size()));
  XFree(old);
}

XmString SoXt::encodeString(const char *s) {
  if (s == nullptr) return nullptr;
  return XmStringCreate(const_cast<char *>(s), const_cast<char *>(XmSTRING_DEFAULT_CHARSET));
}

// Motif keeps one separator for XmStringSeparatorCreate and counts in it
// every separator it hands out (copies, counted up only). When the count
// passes 255 it starts another and lets go of the old one without freeing
// it: 64 bytes lost for about every 250 separators (a window refusing one
// world after another, each refusal a two-line error message, loses
// memory). One separator is made here for the whole program and copied;
// XmStringCopy and XmStringFree keep its count balanced.
XmString SoXt::separatorString() {
  static XmString separator = XmStringSeparatorCreate();
  return XmStringCopy(separator);
}

char *SoXt::decodeString(XmString xs) {
  if (xs == nullptr) return nullptr;
  XmStringContext context;
  if (!XmStringInitContext(&context, xs)) return nullptr;
  char *text = nullptr;
  XmStringCharSet charset = nullptr;
  XmStringDirection direction;
  Boolean separator;
  if (!XmStringGetNextSegment(context, &text, &charset, &direction, &separator)) text = nullptr;
  if (charset != nullptr) XtFree(charset);
  XmStringFreeContext(context);
  return text;
}
