/*
 * Looks up X resources for a widget and turns their text into colours, numbers, switches or
 * strings. The constructor walks from the widget up to its shell and stores the path as two
 * parallel quark lists, root first, with one slot left for the resource itself. A member lookup
 * fills that slot, then hands both lists to the static overload for the value's type, which
 * fetches the text from the display's database and passes it to the matching conversion. Because
 * the slot is shared, each lookup overwrites the one before it.
 */
#include "SoXtResource.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/Xlib.h>
#include <locale.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SoXtComponent.h"

SoXtResource::SoXtResource(Widget w) : nameList(nullptr), classList(nullptr), listLength(0), display(nullptr) {
  // Without a widget the lists stay null, and setResource() then refuses every lookup.
  if (w == nullptr) return;
  display = XtDisplay(w);
  // Filled leaf first, one entry in each per ancestor, so that equal indexes describe the same
  // level.
  std::vector<XrmQuark> names, classes;
  for (Widget p = w; p != nullptr; p = XtParent(p)) {
    SoXtComponent *c = SoXtComponent::getComponent(p);
    if (c != nullptr) {
      const char *name = c->getWidgetName();
      names.push_back(XrmStringToQuark(name != nullptr ? name : ""));
      classes.push_back(XrmStringToQuark(c->getClassName()));
    } else if (XtParent(p) == nullptr && XtIsApplicationShell(p)) {
      String appName = nullptr, appClass = nullptr;
      XtGetApplicationNameAndClass(display, &appName, &appClass);
      names.push_back(XrmStringToQuark(XtName(p)));
      classes.push_back(XrmStringToQuark(appClass != nullptr ? appClass : ""));
    } else {
      names.push_back(XrmStringToQuark(XtName(p)));
      classes.push_back(XrmStringToQuark(XtClass(p)->core_class.class_name));
    }
  }
  int pathLength = static_cast<int>(names.size());
  // Two extra entries: the resource slot and the NULLQUARK that ends the list for Xrm. A path of 3
  // widgets gives length 5, with the slot at index 3 and the end at 4.
  listLength = pathLength + 2;
  nameList = new XrmQuark[static_cast<size_t>(listLength)];
  classList = new XrmQuark[static_cast<size_t>(listLength)];
  // Xrm matches from the root down, so the collected order is reversed.
  for (int i = 0; i < pathLength; i++) {
    nameList[i] = names[static_cast<size_t>(pathLength - 1 - i)];
    classList[i] = classes[static_cast<size_t>(pathLength - 1 - i)];
  }
  nameList[listLength - 2] = classList[listLength - 2] = NULLQUARK;
  nameList[listLength - 1] = classList[listLength - 1] = NULLQUARK;
}

SoXtResource::~SoXtResource() {
  delete[] nameList;
  delete[] classList;
}

SbBool SoXtResource::setResource(const char *resName, const char *resClass) {
  if (nameList == nullptr || resName == nullptr || resClass == nullptr) return FALSE;
  nameList[listLength - 2] = XrmStringToQuark(resName);
  classList[listLength - 2] = XrmStringToQuark(resClass);
  return TRUE;
}

// The type of value selects the static quark-list overload, and with it the conversion.
template <class T>
SbBool SoXtResource::lookup(const char *resName, const char *resClass, T &value) {
  if (!setResource(resName, resClass)) return FALSE;
  return getResource(display, nameList, classList, value);
}

SbBool SoXtResource::getResource(const char *n, const char *c, SbColor &v) { return lookup(n, c, v); }
SbBool SoXtResource::getResource(const char *n, const char *c, short &v) { return lookup(n, c, v); }
SbBool SoXtResource::getResource(const char *n, const char *c, unsigned short &v) { return lookup(n, c, v); }
SbBool SoXtResource::getResource(const char *n, const char *c, char *&v) { return lookup(n, c, v); }
SbBool SoXtResource::getResource(const char *n, const char *c, int &v) { return lookup(n, c, v); }
SbBool SoXtResource::getResource(const char *n, const char *c, float &v) { return lookup(n, c, v); }

namespace {

// The value text of a resource, or NULL.
const char *valueOf(Display *d, XrmQuarkList names, XrmQuarkList classes) {
  if (d == nullptr || names == nullptr || classes == nullptr) return nullptr;
  XrmDatabase db = XrmGetDatabase(d);
  if (db == nullptr) return nullptr;
  XrmRepresentation type;
  XrmValue value;
  if (!XrmQGetResource(db, names, classes, &type, &value)) return nullptr;
  return reinterpret_cast<const char *>(value.addr);
}

const char *valueOf(Display *d, const char *name, const char *cls) {
  if (d == nullptr || name == nullptr || cls == nullptr) return nullptr;
  XrmDatabase db = XrmGetDatabase(d);
  if (db == nullptr) return nullptr;
  char *type = nullptr;
  XrmValue value;
  if (!XrmGetResource(db, name, cls, &type, &value)) return nullptr;
  return reinterpret_cast<const char *>(value.addr);
}

// A decimal number at the start of the text (as "%d" reads it), else a
// "#" followed by hex digits; FALSE when neither fits an int.
SbBool parseInteger(const char *text, int &out) {
  if (text == nullptr) return FALSE;
  char *end = nullptr;
  // strtol sets errno only on failure, so an old ERANGE has to be cleared first.
  errno = 0;
  long v = strtol(text, &end, 10);
  // Any leading decimal number decides the result here, and text after it is ignored: "12ab" gives
  // 12. An out-of-range number fails without trying the hex form.
  if (end != text) {
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return FALSE;
    out = static_cast<int>(v);
    return TRUE;
  }
  if (text[0] != '#') return FALSE;
  const char *digits = text + 1;
  errno = 0;
  unsigned long u = strtoul(digits, &end, 16);
  if (end == digits || errno == ERANGE || u > UINT_MAX) return FALSE;
  // Hex covers all 32 bits of an int, so "#ff" gives 255 and "#ffffffff" gives -1.
  out = static_cast<int>(static_cast<unsigned int>(u));
  return TRUE;
}

}  // namespace

SbBool SoXtResource::convert(Display *d, const char *text, SbColor &c) {
  if (d == nullptr || text == nullptr) return FALSE;
  XColor xc;
  if (!XParseColor(d, DefaultColormap(d, DefaultScreen(d)), text, &xc)) return FALSE;
  // X components have 16 bits; the high byte is scaled to 0..1, so 65535 becomes 255 and then 1.0,
  // and 32768 becomes 128 and then about 0.502.
  c.setValue((xc.red >> 8) / 255.0f, (xc.green >> 8) / 255.0f, (xc.blue >> 8) / 255.0f);
  return TRUE;
}

SbBool SoXtResource::convert(const char *text, short &i) {
  int v;
  if (!parseInteger(text, v)) return FALSE;
  // Keeps the low 16 bits instead of refusing larger numbers: "70000" gives 4464 and "65535" gives
  // -1.
  i = static_cast<short>(static_cast<unsigned short>(v & 0xffff));
  return TRUE;
}

SbBool SoXtResource::convert(const char *text, unsigned short &u) {
  int v;
  if (!parseInteger(text, v)) return FALSE;
  u = static_cast<unsigned short>(v & 0xffff);
  return TRUE;
}

// The int form reads a switch, not a number: only these exact spellings match, so "1" or "TRUE"
// answers FALSE and leaves b alone.
SbBool SoXtResource::convert(const char *text, int &b) {
  if (text == nullptr) return FALSE;
  static const char *const on[] = {"True", "On", "true", "on"};
  static const char *const off[] = {"False", "Off", "false", "off"};
  for (const char *w : on)
    if (strcmp(text, w) == 0) {
      b = 1;
      return TRUE;
    }
  for (const char *w : off)
    if (strcmp(text, w) == 0) {
      b = 0;
      return TRUE;
    }
  return FALSE;
}

SbBool SoXtResource::convert(const char *text, float &f) {
  if (text == nullptr) return FALSE;
  // Resource files use the C notation whatever the locale.
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  char *end = nullptr;
  float v = strtof_l(text, &end, cLocale);
  if (end == text) return FALSE;
  f = v;
  return TRUE;
}

SbBool SoXtResource::getResource(Display *d, XrmQuarkList n, XrmQuarkList c, SbColor &v) {
  return convert(d, valueOf(d, n, c), v);
}
SbBool SoXtResource::getResource(Display *d, XrmQuarkList n, XrmQuarkList c, short &v) {
  return convert(valueOf(d, n, c), v);
}
SbBool SoXtResource::getResource(Display *d, XrmQuarkList n, XrmQuarkList c, unsigned short &v) {
  return convert(valueOf(d, n, c), v);
}
SbBool SoXtResource::getResource(Display *d, XrmQuarkList n, XrmQuarkList c, char *&v) {
  const char *text = valueOf(d, n, c);
  if (text == nullptr) return FALSE;
  // The pointer leads into the database's own storage, so the caller must neither free nor modify
  // the string, and should copy it if it has to outlive the entry.
  v = const_cast<char *>(text);
  return TRUE;
}
SbBool SoXtResource::getResource(Display *d, XrmQuarkList n, XrmQuarkList c, int &v) {
  return convert(valueOf(d, n, c), v);
}
SbBool SoXtResource::getResource(Display *d, XrmQuarkList n, XrmQuarkList c, float &v) {
  return convert(valueOf(d, n, c), v);
}

SbBool SoXtResource::getResource(Display *d, const char *n, const char *c, SbColor &v) {
  return convert(d, valueOf(d, n, c), v);
}
SbBool SoXtResource::getResource(Display *d, const char *n, const char *c, short &v) {
  return convert(valueOf(d, n, c), v);
}
SbBool SoXtResource::getResource(Display *d, const char *n, const char *c, unsigned short &v) {
  return convert(valueOf(d, n, c), v);
}
SbBool SoXtResource::getResource(Display *d, const char *n, const char *c, char *&v) {
  const char *text = valueOf(d, n, c);
  if (text == nullptr) return FALSE;
  // As with the quark lists, the string still belongs to the database.
  v = const_cast<char *>(text);
  return TRUE;
}
SbBool SoXtResource::getResource(Display *d, const char *n, const char *c, int &v) {
  return convert(valueOf(d, n, c), v);
}
SbBool SoXtResource::getResource(Display *d, const char *n, const char *c, float &v) {
  return convert(valueOf(d, n, c), v);
}
