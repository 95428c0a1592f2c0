#ifndef GLIMMORA_SOXTRESOURCE_H
#define GLIMMORA_SOXTRESOURCE_H

#include <X11/Intrinsic.h>
#include <X11/Xresource.h>

#include "SbBasic.h"
#include "SbColor.h"

// Reads a component's settings from its display's resource database along
// the widget's full instance and class path. A widget that belongs to a
// component stands in the path under the component's name and class name
// ("SoXtRenderArea"), so resource files can name components.
class SoXtResource {
 public:
  explicit SoXtResource(Widget w);
  ~SoXtResource();
  SoXtResource(const SoXtResource &) = delete;
  SoXtResource &operator=(const SoXtResource &) = delete;

  // TRUE when the resource exists and its text converts; the value is left
  // as it was otherwise.
  SbBool getResource(const char *resName, const char *resClass, SbColor &c);
  SbBool getResource(const char *resName, const char *resClass, short &i);
  SbBool getResource(const char *resName, const char *resClass, unsigned short &u);
  SbBool getResource(const char *resName, const char *resClass, char *&s);
  SbBool getResource(const char *resName, const char *resClass, int &b);
  SbBool getResource(const char *resName, const char *resClass, float &f);

  // A full resource name and class.
  static SbBool getResource(Display *d, const char *resName, const char *resClass, SbColor &c);
  static SbBool getResource(Display *d, const char *resName, const char *resClass, short &i);
  static SbBool getResource(Display *d, const char *resName, const char *resClass, unsigned short &u);
  static SbBool getResource(Display *d, const char *resName, const char *resClass, char *&s);
  static SbBool getResource(Display *d, const char *resName, const char *resClass, int &b);
  static SbBool getResource(Display *d, const char *resName, const char *resClass, float &f);

  // Quark lists of names and classes.
  static SbBool getResource(Display *d, XrmQuarkList names, XrmQuarkList classes, SbColor &c);
  static SbBool getResource(Display *d, XrmQuarkList names, XrmQuarkList classes, short &i);
  static SbBool getResource(Display *d, XrmQuarkList names, XrmQuarkList classes, unsigned short &u);
  static SbBool getResource(Display *d, XrmQuarkList names, XrmQuarkList classes, char *&s);
  static SbBool getResource(Display *d, XrmQuarkList names, XrmQuarkList classes, int &b);
  static SbBool getResource(Display *d, XrmQuarkList names, XrmQuarkList classes, float &f);

  // Conversions of a value text, as the lookups use them.
  static SbBool convert(Display *d, const char *text, SbColor &c);
  static SbBool convert(const char *text, short &i);
  static SbBool convert(const char *text, unsigned short &u);
  static SbBool convert(const char *text, int &b);
  static SbBool convert(const char *text, float &f);

 private:
  XrmQuarkList nameList;
  XrmQuarkList classList;
  int listLength;
  Display *display;

  // The path with the resource's quarks in the reserved slot; FALSE
  // without a path.
  SbBool setResource(const char *resName, const char *resClass);
  template <class T>
  SbBool lookup(const char *resName, const char *resClass, T &value);
};

#endif
