#ifndef GLIMMORA_SOXTCLIPBOARD_H
#define GLIMMORA_SOXTCLIPBOARD_H

#include <X11/Intrinsic.h>

#include "SbBasic.h"

class SbDict;
class SoByteStream;
class SoNode;
class SoPath;
class SoPathList;

// Receives pasted scene data; the function owns the list.
typedef void SoXtClipboardPasteCB(void *userData, SoPathList *pathList);

// Scene data (a node, a path or paths) through an X selection, so that it
// can move between windows and programs. The owner offers the binary scene
// form ("TESSARIN"), the ASCII form as a plain string and the list of
// targets ("TARGETS"); a paste prefers the binary form, falls back to the
// string and hands the result over as a path list.
class SoXtClipboard {
 public:
  // A selection of 0 is "CLIPBOARD".
  explicit SoXtClipboard(Widget w, Atom selectionAtom = 0);
  ~SoXtClipboard();
  SoXtClipboard(const SoXtClipboard &) = delete;
  SoXtClipboard &operator=(const SoXtClipboard &) = delete;

  // Takes the selection with the data (binary form); a NULL stream drops
  // the old data and does not take it.
  void copy(SoNode *node, Time eventTime);
  void copy(SoPath *path, Time eventTime);
  void copy(SoPathList *pathList, Time eventTime);
  void copy(SoByteStream *byteStream, Time eventTime);

  // Hands the selection's data to the function, at once when this
  // clipboard owns it, else when the owner answers. Nothing is called when
  // there is no usable data.
  void paste(Time eventTime, SoXtClipboardPasteCB *pasteDoneFunc, void *userData = nullptr);

  SoByteStream *getBinaryBuffer() const { return binaryStream; }
  // The copied data in ASCII form, made on the first call.
  SoByteStream *getAsciiBuffer();

  Atom getSelectionAtom() const { return selection; }
  SbBool isOwner() const;

 protected:
  static Boolean exportSelection(Widget w, Atom *selection, Atom *target, Atom *type, XtPointer *value,
                                 unsigned long *length, int *format);
  static void loseSelection(Widget w, Atom *selection);
  static void importSelectionTargets(Widget w, XtPointer clientData, Atom *selection, Atom *type, XtPointer value,
                                     unsigned long *length, int *format);
  static void importSelection(Widget w, XtPointer clientData, Atom *selection, Atom *type, XtPointer value,
                              unsigned long *length, int *format);

 private:
  Widget widget;
  Atom selection;
  Time eventTime;
  SoXtClipboardPasteCB *callbackFunc;
  void *callbackData;
  SoByteStream *binaryStream;
  SoByteStream *asciiStream;

  static SbDict *selOwnerList;
  static Atom TARGETSatom;
  static Atom TESSARINatom;
  static Atom *supportedTargets;

  // The clipboard of this process owning the selection, or NULL.
  static SoXtClipboard *ownerOf(Atom sel);
  // Hands a path list read from the bytes to the paste function.
  void deliver(SoPathList *list);
};

#endif
