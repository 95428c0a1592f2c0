#ifndef GLIMMORA_VRML_H
#define GLIMMORA_VRML_H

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
};

#endif
