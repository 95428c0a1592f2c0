/*
 * Moves scene data through an X selection by way of Xt's selection callbacks. A copy serialises
 * the data into a binary stream, claims the selection and enters the clipboard in a dictionary
 * shared by all instances; exportSelection and loseSelection find it there by the selection's
 * atom. A paste reads the clipboard's own stream when it is the owner; otherwise it asks the owner
 * for its targets, then for the data in the best form offered, and the reply reaches the paste
 * function as a path list.
 */
#include "SoXtClipboard.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "SbDict.h"
#include "SoByteStream.h"
#include "SoDB.h"
#include "SoPath.h"
#include "SoPathList.h"

// Keyed by selection atom, at most one clipboard for each. Xt gives the export and lose callbacks
// no client data, so this is how they get from the atom to the object.
SbDict *SoXtClipboard::selOwnerList = nullptr;
Atom SoXtClipboard::TARGETSatom = 0;
Atom SoXtClipboard::TESSARINatom = 0;
Atom *SoXtClipboard::supportedTargets = nullptr;

namespace {

SbDictKey keyOf(Atom a) { return static_cast<SbDictKey>(a); }

// A new list of the bytes' paths; bytes that hold no paths give a list
// with one empty path.
SoPathList *pathsOf(const void *data, unsigned long numBytes) {
  SoPathList *list = nullptr;
  if (data != nullptr && numBytes > 0) list = SoByteStream::unconvert(const_cast<void *>(data), numBytes);
  if (list == nullptr) list = new SoPathList;
  if (list->getLength() == 0) list->append(new SoPath);
  return list;
}

// Xt wants selection data it can free with XtFree.
XtPointer copyBytes(const void *data, unsigned long numBytes) {
  // The stream keeps its own bytes, since Xt frees this copy after the transfer.
  char *copy = XtMalloc(static_cast<Cardinal>(numBytes));
  memcpy(copy, data, numBytes);
  return copy;
}

}  // namespace

SoXtClipboard::SoXtClipboard(Widget w, Atom selectionAtom)
    : widget(w),
      selection(selectionAtom),
      eventTime(CurrentTime),
      callbackFunc(nullptr),
      callbackData(nullptr),
      binaryStream(nullptr),
      asciiStream(nullptr) {
  // The dictionary and the target array are made together, once, and are shared by later
  // clipboards.
  if (selOwnerList == nullptr) {
    selOwnerList = new SbDict(251);
    supportedTargets = new Atom[3];
  }
  // The atoms are interned by the first clipboard that has a widget. The array is filled in the
  // same step, so a nonzero TARGETSatom also means that supportedTargets is ready.
  if (TARGETSatom == 0 && widget != nullptr) {
    Display *dpy = XtDisplay(widget);
    TARGETSatom = XInternAtom(dpy, "TARGETS", False);
    TESSARINatom = XInternAtom(dpy, "TESSARIN", False);
    supportedTargets[0] = TESSARINatom;
    supportedTargets[1] = XA_STRING;
    supportedTargets[2] = TARGETSatom;
  }
  if (selection == 0 && widget != nullptr) selection = XInternAtom(XtDisplay(widget), "CLIPBOARD", False);
}

SoXtClipboard::~SoXtClipboard() {
  // The entry has to go while the object still exists; otherwise ownerOf would hand a deleted
  // clipboard to the next request for this atom.
  if (isOwner()) {
    XtDisownSelection(widget, selection, CurrentTime);
    selOwnerList->remove(keyOf(selection));
  }
  delete binaryStream;
  delete asciiStream;
}

SoXtClipboard *SoXtClipboard::ownerOf(Atom sel) {
  void *value = nullptr;
  if (selOwnerList == nullptr || !selOwnerList->find(keyOf(sel), value)) return nullptr;
  return static_cast<SoXtClipboard *>(value);
}

// Goes by the dictionary, without asking the server; copy enters a clipboard and loseSelection
// takes it out.
SbBool SoXtClipboard::isOwner() const { return ownerOf(selection) == this; }

// The stream made here passes to the stream overload, which keeps it and deletes it later. The
// path and path list overloads work the same way.
void SoXtClipboard::copy(SoNode *node, Time t) {
  SoByteStream *s = new SoByteStream;
  s->convert(node);
  copy(s, t);
}

void SoXtClipboard::copy(SoPath *path, Time t) {
  SoByteStream *s = new SoByteStream;
  s->convert(path);
  copy(s, t);
}

void SoXtClipboard::copy(SoPathList *pathList, Time t) {
  SoByteStream *s = new SoByteStream;
  s->convert(pathList);
  copy(s, t);
}

// Takes ownership of the stream. Passing the stream already held is allowed and does not delete
// it, but the ASCII form is dropped in any case because it was derived from the earlier data.
void SoXtClipboard::copy(SoByteStream *byteStream, Time t) {
  eventTime = t;
  if (byteStream != binaryStream) delete binaryStream;
  binaryStream = byteStream;
  delete asciiStream;
  asciiStream = nullptr;
  if (binaryStream == nullptr || widget == nullptr) return;
  XtOwnSelection(widget, selection, t, exportSelection, loseSelection, nullptr);
  // The server is asked who owns the selection, and the clipboard is entered only when the answer
  // is its own widget's window. An unrealized widget has no window and is not entered.
  if (XtWindow(widget) != 0 && XGetSelectionOwner(XtDisplay(widget), selection) == XtWindow(widget))
    selOwnerList->enter(keyOf(selection), this);
}

void SoXtClipboard::paste(Time t, SoXtClipboardPasteCB *pasteDoneFunc, void *userData) {
  eventTime = t;
  callbackFunc = pasteDoneFunc;
  callbackData = userData;
  // An owner needs no round trip through the server: the paste function runs before paste returns.
  // With an empty stream it is not called.
  if (isOwner()) {
    if (binaryStream != nullptr && binaryStream->getNumBytes() > 0 && callbackFunc != nullptr)
      deliver(SoByteStream::unconvert(binaryStream));
    return;
  }
  if (widget == nullptr) return;
  // First of two requests. The reply goes to importSelectionTargets, which asks for the data
  // itself with the time kept in eventTime.
  XtGetSelectionValue(widget, selection, TARGETSatom, importSelectionTargets, this, t);
}

void SoXtClipboard::deliver(SoPathList *list) {
  if (list != nullptr && callbackFunc != nullptr) callbackFunc(callbackData, list);
}

// The text is made by reading the binary stream back into paths and writing those out again, with
// FALSE choosing the ASCII form. It is kept until the next copy or the loss of the selection.
SoByteStream *SoXtClipboard::getAsciiBuffer() {
  if (asciiStream != nullptr) return asciiStream;
  if (binaryStream == nullptr || binaryStream->getNumBytes() == 0) return nullptr;
  SoPathList *list = SoByteStream::unconvert(binaryStream);
  if (list == nullptr) return nullptr;
  asciiStream = new SoByteStream;
  asciiStream->convert(list, FALSE);
  list->truncate(0);
  delete list;
  return asciiStream;
}

void SoXtClipboard::importSelectionTargets(Widget w, XtPointer clientData, Atom *, Atom *type, XtPointer value,
                                           unsigned long *length, int *format) {
  SoXtClipboard *cb = static_cast<SoXtClipboard *>(clientData);
  if (value == nullptr || *length == 0 || *type == XT_CONVERT_FAIL || *type == None) {
    XtFree(static_cast<char *>(value));
    return;
  }
  // Stays None when the owner lists neither usable form or the list is not in format 32; then
  // there is no second request and the paste function is not called.
  Atom target = None;
  if (*type == TARGETSatom || *type == XA_ATOM) {
    if (*format == 32) {
      // Xt hands format-32 data over as longs, length of them.
      const long *atoms = static_cast<const long *>(value);
      // The whole list is read before choosing, so the owner's order does not matter: a list of
      // XA_STRING, then TESSARINatom still gives the binary form.
      SbBool haveTessarin = FALSE, haveString = FALSE;
      for (unsigned long i = 0; i < *length; i++) {
        if (static_cast<Atom>(atoms[i]) == TESSARINatom) haveTessarin = TRUE;
        if (static_cast<Atom>(atoms[i]) == XA_STRING) haveString = TRUE;
      }
      if (haveTessarin)
        target = TESSARINatom;
      else if (haveString)
        target = XA_STRING;
    }
  } else {
    // An owner that does not answer with a list of atoms may still give text.
    target = XA_STRING;
  }
  XtFree(static_cast<char *>(value));
  if (target != None) XtGetSelectionValue(w, cb->selection, target, importSelection, cb, cb->eventTime);
}

void SoXtClipboard::importSelection(Widget, XtPointer clientData, Atom *, Atom *type, XtPointer value,
                                    unsigned long *length, int *format) {
  SoXtClipboard *cb = static_cast<SoXtClipboard *>(clientData);
  if (value == nullptr || *length == 0 || cb->callbackFunc == nullptr || *type == XT_CONVERT_FAIL) {
    XtFree(static_cast<char *>(value));
    return;
  }
  SoPathList *list = nullptr;
  // Type and format must both fit. Any other reply leaves the list null, and deliver then calls
  // nothing.
  if (*format == 8 && *type == TESSARINatom) {
    list = SoByteStream::unconvert(value, *length);
  } else if (*format == 8 && *type == XA_STRING) {
    // The header is checked within the reply's bytes only.
    char *text = static_cast<char *>(malloc(*length + 1));
    // The reply need not end in a null byte, so the copy has room for one: 20 bytes of text take a
    // buffer of 21.
    if (text != nullptr) {
      memcpy(text, value, *length);
      text[*length] = '\0';
      // Text without a valid header still reaches the paste function, as a list with one empty
      // path.
      list = SoDB::isValidHeader(text) ? pathsOf(text, *length) : pathsOf(nullptr, 0);
      free(text);
    }
  }
  XtFree(static_cast<char *>(value));
  cb->deliver(list);
}

Boolean SoXtClipboard::exportSelection(Widget, Atom *sel, Atom *target, Atom *type, XtPointer *value,
                                       unsigned long *length, int *format) {
  SoXtClipboard *cb = ownerOf(*sel);
  if (cb == nullptr) return False;
  if (*target == TESSARINatom || *target == XA_STRING) {
    // The ASCII form is made only when a requester first asks for a string.
    SoByteStream *s = *target == TESSARINatom ? cb->binaryStream : cb->getAsciiBuffer();
    if (s == nullptr || s->getNumBytes() == 0 || s->getData() == nullptr) return False;
    *value = copyBytes(s->getData(), s->getNumBytes());
    *type = *target;
    *length = s->getNumBytes();
    *format = 8;
    return True;
  }
  if (*target == TARGETSatom) {
    // Format 32 travels as longs inside Xt.
    long *atoms = reinterpret_cast<long *>(XtMalloc(3 * sizeof(long)));
    // The count of 3 here, in the allocation and in the length must match the array filled by the
    // constructor.
    for (int i = 0; i < 3; i++) atoms[i] = static_cast<long>(supportedTargets[i]);
    *value = atoms;
    *type = TARGETSatom;
    *length = 3;
    *format = 32;
    return True;
  }
  return False;
}

// Runs when another owner takes the selection. The data is dropped with the ownership, so both
// buffers are null until the next copy.
void SoXtClipboard::loseSelection(Widget, Atom *sel) {
  SoXtClipboard *cb = ownerOf(*sel);
  if (cb == nullptr) return;
  delete cb->binaryStream;
  delete cb->asciiStream;
  cb->binaryStream = cb->asciiStream = nullptr;
  selOwnerList->remove(keyOf(*sel));
}
