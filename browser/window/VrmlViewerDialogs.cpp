// The main window's dialogs (file selection, Open Location, Document
// Info, View Source, View History, About), the browser's error box and
// the history moves of the Go menu.
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "OutsideBrowser.h"
#include "ReplaceFile.h"
#include "RequestQueue.h"
#include "HistoryList.h"
#include "VrmlHistory.h"
#include "ShownText.h"
#include "SoCamera.h"
#include "SoXt.h"
#include "VRML.h"
#include "VrmlURL.h"
#include "VrmlViewer.h"
#include "WorldSession.h"
#include "WorldBudgets.h"

namespace {
// The boxes on show: at most one for each title and kind on each shell.
struct ShownBox {
  Widget shell;
  std::string title;
  std::string kind;
  Widget box;
};
std::vector<ShownBox> &shownBoxes() {
  static std::vector<ShownBox> *boxes = new std::vector<ShownBox>;
  return *boxes;
}
// The box goes (OK, or destroyed with its shell): a later message makes
// a new one.
void boxGoneCB(Widget w, XtPointer, XtPointer) {
  std::vector<ShownBox> &boxes = shownBoxes();
  for (size_t i = 0; i < boxes.size(); i++)
    if (boxes[i].box == w) {
      boxes.erase(boxes.begin() + static_cast<long>(i));
      return;
    }
}
}  // namespace

void MyCreateSimpleErrorDialog(Widget widget, const char *title, const char *text, const char *second) {
  MyCreateSimpleErrorDialog(widget, title, nullptr, text, second);
}

// The lines often name a URL of a world, which may be of any length. A
// box of the same title and kind already on show gets the new lines and
// comes up again, on top: however many errors come (a world refused again
// and again), one box stands for them, the latest.
void MyCreateSimpleErrorDialog(Widget widget, const char *title, const char *kind, const char *text,
                               const char *second) {
  const SbString first = shownText(text, SHOWN_TEXT_MAX_BYTES, SEVERAL_LINES);
  const SbString next = shownText(second, SHOWN_TEXT_MAX_BYTES, SEVERAL_LINES);
  const char *line1 = text != nullptr ? first.getString() : nullptr;
  const char *line2 = second != nullptr ? next.getString() : nullptr;
  Widget shell = SoXt::getShellWidget(widget);
  if (shell == nullptr) return;
  const std::string name = title != nullptr ? title : "";
  const std::string sort = kind != nullptr ? kind : "";
  for (const ShownBox &b : shownBoxes())
    if (b.shell == shell && b.title == name && b.kind == sort && XtIsManaged(b.box)) {
      SoXt::setSimpleErrorDialogText(b.box, line1, line2);
      // Shown anew (its shell mapped again), so that it comes up on top.
      XtUnmanageChild(b.box);
      XtManageChild(b.box);
      return;
    }
  Widget box = SoXt::createSimpleErrorDialog(widget, title, line1, line2);
  if (box == nullptr) return;
  XtAddCallback(box, XmNokCallback, boxGoneCB, nullptr);
  XtAddCallback(box, XmNdestroyCallback, boxGoneCB, nullptr);
  shownBoxes().push_back({shell, name, sort, box});
}

namespace {
VrmlViewer *windowOf(XtPointer data) { return static_cast<VrmlViewer *>(data); }

// What closing a dialog from the window manager's title bar does.
enum class OnClose { HIDE, DESTROY };

// A message-box dialog on the main window with the given title, its work
// area left to the caller; the buttons are OK (label ok), and optionally
// Cancel and Help relabelled (NULL: removed). Closed from the title bar,
// a dialog made anew at each use is destroyed; one kept for reuse is
// hidden.
Widget makeDialog(Widget parent, const char *name, const char *title, const char *ok, const char *cancel,
                  const char *help, OnClose onClose = OnClose::DESTROY) {
  XmString t = XmStringCreateLocalized(const_cast<char *>(title));
  Arg args[3];
  int n = 0;
  XtSetArg(args[n], XmNdialogTitle, t);
  n++;
  XtSetArg(args[n], XmNautoUnmanage, False);
  n++;
  Widget d = XmCreateMessageDialog(parent, const_cast<char *>(name), args, n);
  XmStringFree(t);
  if (onClose == OnClose::DESTROY) XtVaSetValues(XtParent(d), XmNdeleteResponse, XmDESTROY, nullptr);
  const struct {
    unsigned char child;
    const char *label;
  } buttons[] = {{XmDIALOG_OK_BUTTON, ok}, {XmDIALOG_CANCEL_BUTTON, cancel}, {XmDIALOG_HELP_BUTTON, help}};
  for (const auto &b : buttons) {
    Widget w = XmMessageBoxGetChild(d, b.child);
    if (b.label == nullptr) {
      XtUnmanageChild(w);
    } else {
      XmString s = XmStringCreateLocalized(const_cast<char *>(b.label));
      XtVaSetValues(w, XmNlabelString, s, nullptr);
      XmStringFree(s);
    }
  }
  return d;
}

// A labelled read-only text row of the info dialogs.
Widget infoRow(Widget parent, Widget above, const char *label, const char *name, const char *text) {
  Widget l =
      XtVaCreateManagedWidget(label, xmLabelWidgetClass, parent, XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment,
                              above != nullptr ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, above, nullptr);
  Widget t = XtVaCreateManagedWidget(name, xmTextFieldWidgetClass, parent, XmNeditable, False, XmNcolumns, 50,
                                     XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, l, XmNrightAttachment,
                                     XmATTACH_FORM, XmNtopAttachment,
                                     above != nullptr ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, above, nullptr);
  XmTextFieldSetString(t, const_cast<char *>(shownText(text).getString()));
  return t;
}

// A managed read-only scrolled text of 50 columns below the widget above,
// filling the rest of the form.
Widget readOnlyText(Widget form, const char *name, short rows, Widget above) {
  Arg args[4];
  int n = 0;
  XtSetArg(args[n], XmNeditable, False);
  n++;
  XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT);
  n++;
  XtSetArg(args[n], XmNrows, rows);
  n++;
  XtSetArg(args[n], XmNcolumns, 50);
  n++;
  Widget text = XmCreateScrolledText(form, const_cast<char *>(name), args, n);
  XtVaSetValues(XtParent(text), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNleftAttachment,
                XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
  XtManageChild(text);
  return text;
}

void unmanageCB(Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); }
// Closes a dialog for good (with its dialog shell).
void destroyCB(Widget w, XtPointer, XtPointer) {
  XtDestroyWidget(XtParent(w) != nullptr && XtIsShell(XtParent(w)) ? XtParent(w) : w);
}

}  // namespace

// --- file selection and source -------------------------------------------

namespace {
void fileDialogCB(Widget, XtPointer data, XtPointer call) {
  XmFileSelectionBoxCallbackStruct *cbs = static_cast<XmFileSelectionBoxCallbackStruct *>(call);
  char *path = nullptr;
  if (cbs != nullptr && XmStringGetLtoR(cbs->value, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &path) &&
      path != nullptr) {
    windowOf(data)->doFileIO(path);
    XtFree(path);
  }
}
}  // namespace

void VrmlViewer::getFileName() {
  if (fileDialog == nullptr) {
    // Wide enough that a folder's path shows whole in the filter and
    // selection lines (the box's own width cuts most of them off).
    Arg args[2];
    XtSetArg(args[0], XmNautoUnmanage, True);
    XtSetArg(args[1], XmNwidth, 500);
    fileDialog = XmCreateFileSelectionDialog(getWidget(), const_cast<char *>("File Dialog"), args, 2);
    XtAddCallback(fileDialog, XmNokCallback, fileDialogCB, this);
    XtUnmanageChild(XmFileSelectionBoxGetChild(fileDialog, XmDIALOG_HELP_BUTTON));
  }
  XmString t = XmStringCreateLocalized(const_cast<char *>(fileMode == 2 ? "Glimmora: Save As" : "Glimmora: Open File"));
  XtVaSetValues(fileDialog, XmNdialogTitle, t, nullptr);
  XmStringFree(t);
  XtManageChild(fileDialog);
}

void VrmlViewer::doFileIO(const char *path) {
  if (fileMode == 1) {
    SbString url = "file:";
    url += path;
    loadURLData(path, url.getString());
  } else if (fileMode == 2) {
    writeFile(path);
  } else {
    fprintf(stderr, "Wrong file mode %d passed!\n", fileMode);
  }
}

int VrmlViewer::readSourceFile(char **buffer, size_t *size, size_t most, size_t *whole) {
  *buffer = nullptr;
  *size = 0;
  const int fd = VrmlURL::sourceFd;
  if (fd < 0) return FALSE;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < 0) return FALSE;
  if (whole != nullptr) *whole = static_cast<size_t>(st.st_size);
  const size_t length = std::min(static_cast<size_t>(st.st_size), most);
  char *data = static_cast<char *>(malloc(length + 1));
  if (data == nullptr) return FALSE;
  size_t done = 0;
  while (done < length) {
    ssize_t n = pread(fd, data + done, length - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done != length) {  // a short read is a failure
    free(data);
    return FALSE;
  }
  data[length] = '\0';
  *buffer = data;
  *size = length + 1;
  return TRUE;
}

int VrmlViewer::writeFile(const char *path) {
  char *source = nullptr;
  size_t size = 0;
  if (!readSourceFile(&source, &size)) return FALSE;
  // Written beside the file and put in its place once whole (in a folder
  // where no file may be made, written over in place once the room for it
  // is sure): a full disk never leaves the user's file cut short.
  const ReplaceFileResult result = replaceFile(path, source, size - 1);
  free(source);
  if (result.ok()) return TRUE;
  char text[1200];
  snprintf(text, sizeof text, "%s: %s",
           result.step == REPLACE_FILE_CREATING || result.step == REPLACE_FILE_NOT_REGULAR ? "Error creating file"
                                                                                           : "Error writing file",
           path);
  std::string why = result.reason();
  if (result.damaged)
    why +=
        "\nNo new file could be made in its folder, so it was written over in place: it is now only partly "
        "written.";
  else if (result.unchanged())
    why += "\nThe file was not changed.";
  MyCreateSimpleErrorDialog(getWidget(), "File Error Dialog", text, why.c_str());
  return FALSE;
}

// --- Open Location ---------------------------------------------------------

namespace {
struct LocationDialog {
  VrmlViewer *window;
  Widget text;
};

void locationOpenCB(Widget w, XtPointer data, XtPointer) {
  LocationDialog *d = static_cast<LocationDialog *>(data);
  char *text = XmTextFieldGetString(d->text);
  VrmlViewer *window = d->window;
  destroyCB(w, nullptr, nullptr);
  if (text != nullptr) {
    window->fetchURL(VRML::typedLocationURL(SbString(text)));
    XtFree(text);
  }
}
void locationClearCB(Widget, XtPointer data, XtPointer) {
  XmTextFieldSetString(static_cast<LocationDialog *>(data)->text, const_cast<char *>(""));
}
void locationFreeCB(Widget, XtPointer data, XtPointer) { delete static_cast<LocationDialog *>(data); }
}  // namespace

void VrmlViewer::getLocation() {
  Widget d = makeDialog(getWidget(), "Open Location", "Glimmora: Open Location", "Open", "Clear", "Cancel");
  Widget top = XtVaCreateManagedWidget("topForm", xmFormWidgetClass, d, XmNwidth, 500, nullptr);
  Widget label = XtVaCreateManagedWidget("Open Location: ", xmLabelWidgetClass, top, XmNalignment, XmALIGNMENT_END,
                                         XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, nullptr);
  LocationDialog *data = new LocationDialog{this, nullptr};
  data->text = XtVaCreateManagedWidget("LocationText", xmTextFieldWidgetClass, top, XmNleftAttachment, XmATTACH_WIDGET,
                                       XmNleftWidget, label, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
                                       XmATTACH_FORM, nullptr);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, top, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                          data->text, XmNtopOffset, 5, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 5,
                          XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
  if (URLData *entry = history().getCurrentData())
    XmTextFieldSetString(data->text, const_cast<char *>(shownText(entry->location.getString()).getString()));
  XtAddCallback(d, XmNokCallback, locationOpenCB, data);
  XtAddCallback(d, XmNcancelCallback, locationClearCB, data);
  XtAddCallback(d, XmNhelpCallback, destroyCB, nullptr);
  XtAddCallback(d, XmNdestroyCallback, locationFreeCB, data);
  // What the user types goes into the location at once.
  XtVaSetValues(top, XmNinitialFocus, data->text, nullptr);
  XtVaSetValues(d, XmNinitialFocus, top, nullptr);
  XtManageChild(d);
}

// --- Document Info and View Source ----------------------------------------

Widget VrmlViewer::showDocumentInfo() {
  if (docInfoDialog == nullptr) {
    docInfoDialog =
        makeDialog(getWidget(), "Doc Info", "Glimmora: Document Information", "Ok", nullptr, nullptr, OnClose::HIDE);
    XtAddCallback(docInfoDialog, XmNokCallback, unmanageCB, nullptr);
    Widget top = XtVaCreateManagedWidget("topForm", xmFormWidgetClass, docInfoDialog, nullptr);
    docInfoTitle = infoRow(top, nullptr, "Title: ", "Titletext", "");
    docInfoLocation = infoRow(top, docInfoTitle, "Location: ", "LocationText", "");
    docInfoText = readOnlyText(top, "Information", 6, docInfoLocation);
  }
  XmTextFieldSetString(docInfoTitle, const_cast<char *>(shownText(title.getString()).getString()));
  XmTextFieldSetString(docInfoLocation, const_cast<char *>(shownText(VRML::currentURL.url.getString()).getString()));
  XmTextSetString(docInfoText, const_cast<char *>(
                                   shownText(sceneInfo.getString(), SCENE_INFO_MAX_BYTES, SEVERAL_LINES).getString()));
  return docInfoDialog;
}

namespace {
void sourceSaveCB(Widget, XtPointer data, XtPointer) {
  windowOf(data)->fileMode = 2;
  windowOf(data)->getFileName();
}
}  // namespace

const char *const VrmlViewer::sourceCutText =
    "[%zu more bytes of the source are not shown here; Save... writes all of it.]";

namespace {
// What View Source shows: the source's first WorldBudgets::sourceViewBytes
// (cut after a whole line) and a line (sourceCutText) saying how many bytes
// were left out; false when there is no source to read.
bool sourceViewText(std::string &text) {
  char *source = nullptr;
  size_t size = 0, whole = 0;
  if (!VrmlViewer::readSourceFile(&source, &size, WorldBudgets::sourceViewBytes, &whole)) return false;
  size_t taken = size - 1;
  // A source longer than the dialog shows is cut after its last whole
  // line within the prefix, and a line says how much was left out.
  if (taken < whole) {
    const char *lastLine = static_cast<const char *>(memrchr(source, '\n', taken));
    if (lastLine != nullptr) taken = static_cast<size_t>(lastLine - source) + 1;
  }
  const size_t shown = removeShownControls(source, taken, SEVERAL_LINES);
  text.assign(source, strnlen(source, shown));
  free(source);
  if (taken < whole) {
    char line[160];
    snprintf(line, sizeof line, VrmlViewer::sourceCutText, whole - taken);
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += line;
    text += '\n';
  }
  return true;
}
}  // namespace

void VrmlViewer::createSourceView() {
  std::string source;
  if (!sourceViewText(source)) return;
  Widget d = makeDialog(getWidget(), "View Source", "Glimmora: View Source", "Save...", "OK", nullptr);
  Widget top = XtVaCreateManagedWidget("topForm", xmFormWidgetClass, d, nullptr);
  Widget t = infoRow(top, nullptr, "Title: ", "Titletext", title.getString());
  Widget l = infoRow(top, t, "Location: ", "LocationText", VRML::currentURL.url.getString());
  XmTextSetString(readOnlyText(top, "VRML Ascii", 17, l), const_cast<char *>(source.c_str()));
  XtAddCallback(d, XmNokCallback, sourceSaveCB, this);
  XtAddCallback(d, XmNcancelCallback, destroyCB, nullptr);
  XtManageChild(d);
}

// --- View History -----------------------------------------------------------

namespace {
struct HistoryDialog {
  VrmlViewer *window;
  Widget list;
};

// The list's selected position (counted from 1), or 0.
int selectedPosition(Widget list) {
  int *positions = nullptr;
  int count = 0;
  if (!XmListGetSelectedPos(list, &positions, &count) || count < 1) return 0;
  const int p = positions[0];
  XtFree(reinterpret_cast<char *>(positions));
  return p;
}

void historyGoCB(Widget, XtPointer data, XtPointer) {
  HistoryDialog *d = static_cast<HistoryDialog *>(data);
  const int p = selectedPosition(d->list);
  if (p < 1) return;
  VrmlViewer *w = d->window;
  w->getSession().goTo(w->history().getNumEntries() - p);
}

// "Create Bookmark": the selected entry becomes a bookmark of the outside
// browser (the entry is only read, the current one stays current).
void historyBookmarkCB(Widget, XtPointer data, XtPointer) {
  HistoryDialog *d = static_cast<HistoryDialog *>(data);
  const int p = selectedPosition(d->list);
  VrmlViewer *w = d->window;
  const int i = w->history().getNumEntries() - p;
  if (p < 1 || i < 0) return;
  URLData *entry = w->history().getEntry(i);
  if (entry == nullptr) return;
  w->outside->sendBrowserRequest(
      OutsideBrowser::addBookmarkCommand(entry->location.getString(), entry->title.getString()).getString());
}
void historyFreeCB(Widget, XtPointer data, XtPointer) {
  HistoryDialog *d = static_cast<HistoryDialog *>(data);
  if (d->window->historyList == d->list) d->window->historyList = nullptr;
  delete d;
}
}  // namespace

void VrmlViewer::createHistoryView() {
  Widget d = makeDialog(getWidget(), "ViewHistory", "Glimmora: View History", "Go To", "Create Bookmark", "Close");
  Arg args[4];
  int n = 0;
  XtSetArg(args[n], XmNselectionPolicy, XmBROWSE_SELECT);
  n++;
  XtSetArg(args[n], XmNvisibleItemCount, 5);
  n++;
  XtSetArg(args[n], XmNlistSpacing, 2);
  n++;
  XtSetArg(args[n], XmNwidth, 500);
  n++;
  HistoryDialog *data = new HistoryDialog{this, XmCreateScrolledList(d, const_cast<char *>("history"), args, n)};
  XtManageChild(data->list);
  HistoryList::fill(data->list, history());
  historyList = data->list;
  // Bookmarks go to a remote-controllable outside browser.
  XtSetSensitive(XmMessageBoxGetChild(d, XmDIALOG_CANCEL_BUTTON),
                 outside->isNetscape && history().getCurrentData() != nullptr ? True : False);
  XtAddCallback(d, XmNokCallback, historyGoCB, data);
  XtAddCallback(d, XmNcancelCallback, historyBookmarkCB, data);
  XtAddCallback(d, XmNhelpCallback, destroyCB, nullptr);
  XtAddCallback(d, XmNdestroyCallback, historyFreeCB, data);
  XtManageChild(d);
}

// --- About boxes --------------------------------------------------------------

namespace {
void aboutBox(Widget parent, const char *name, const char *title, const char *const *lines) {
  // One line per table entry up to the empty one; "\n" stands for an empty line.
  XmString message = XmStringCreateLocalized(const_cast<char *>(""));
  for (int i = 0; lines[i][0] != '\0'; i++) {
    XmString line = XmStringCreateLocalized(const_cast<char *>(lines[i][0] == '\n' ? "" : lines[i]));
    XmString sep = i == 0 ? XmStringCreateLocalized(const_cast<char *>("")) : SoXt::separatorString();
    XmString withSep = XmStringConcat(message, sep);
    XmString joined = XmStringConcat(withSep, line);
    XmStringFree(message);
    XmStringFree(sep);
    XmStringFree(withSep);
    XmStringFree(line);
    message = joined;
  }
  Widget d = makeDialog(SoXt::getShellWidget(parent), name, title, "OK", nullptr, nullptr);
  XtVaSetValues(d, XmNmessageString, message, nullptr);
  XmStringFree(message);
  XtAddCallback(d, XmNokCallback, destroyCB, nullptr);
  XtManageChild(d);
}
}  // namespace

void VrmlViewer::getAboutGlimmora() {
  static const char *const lines[] = {"Glimmora",
                                      ("Version " GLIMMORA_VERSION),
                                      "A VRML 1.0 world browser for X11",
                                      "\n",
                                      "Built on the Tessarin scene-graph toolkit.",
                                      ""};
  aboutBox(getWidget(), "About Glimmora", "Glimmora: About Glimmora", lines);
}

void VrmlViewer::getAboutKRV() {
  static const char *const lines[] = {"KRV", "The software OpenGL, GLX and GLU under Glimmora.", ""};
  aboutBox(getWidget(), "About KRV", "Glimmora: About KRV", lines);
}
