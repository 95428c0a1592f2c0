#ifndef GLIMMORA_SOMFSTRING_H
#define GLIMMORA_SOMFSTRING_H

#include "SbString.h"
#include "SoSubField.h"

// Any number of strings, one to a line in text.
class SoMFString : public SoMField {
  SO_MFIELD_HEADER(SoMFString, SbString, const SbString &);

 public:
  void setValue(const char *text) { setValue(SbString(text)); }
  void setValues(int start, int count, const char **texts);
  // Deletes the text between two positions of the values seen as lines:
  // from character fromChar of line fromLine to character toChar of line
  // toLine, both included.
  void deleteText(int fromLine, int fromChar, int toLine, int toChar);
};

#endif
