#ifndef GLIMMORA_VRML_H
#define GLIMMORA_VRML_H

#include <cstddef>

#include "SbString.h"
#include "URLInfo.h"

// The URL of the world on display, and the making of names absolute.
class VRML {
 public:
  // Registers the browser's node and action classes (once; after SoDB::init).
  static void initClasses();

  static URLInfo currentURL;
  static void setCurrentURLString(const SbString &url) { currentURL.setURL(url); }
  static void makeCurrentURLStringEmpty() { currentURL.makeEmpty(); }

  // The absolute form of name against base: a name holding ":" stays as it
  // is; "/x" joins the root, anything else the directory (an empty name or
  // "#target" the document itself). Parent references ("/../") are then
  // collapsed as long as they have a segment before them inside the path.
  static void expandURLString(const URLInfo &base, const SbString &name, SbString &result);

  // A local file named as on the command line: path gets the name, a
  // relative one joined to the working directory, without "." and ".."
  // steps; url gets "file://localhost" followed by the path, or "file:/"
  // followed by a path that already starts with "/localhost".
  static void localFileURL(const SbString &name, SbString &path, SbString &url);

  // The length of the scheme that text begins with (a letter, then
  // letters, digits, "+", "-" or ".", then ":"), the ":" not counted; 0
  // when it begins with none.
  static size_t schemeLength(const char *text);

  // What a location typed by a person (the location line, Open Location)
  // asks for: a text holding ":" is a URL as it stands; an absolute path
  // names a local file; any other name (also "#view") is relative to the
  // world on display, or to the working directory when none is shown.
  static SbString typedLocationURL(const SbString &typed);
};

#endif
