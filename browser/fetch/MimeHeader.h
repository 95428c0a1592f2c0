#ifndef GLIMMORA_MIMEHEADER_H
#define GLIMMORA_MIMEHEADER_H

#include <string>

#include "SbBasic.h"
#include "SbString.h"

// Reads the header of an HTTP/1.0 reply one character at a time: the
// status code and the Content-Type, Content-Encoding and Content-Length
// fields; every other line is skipped.
class MimeHeader {
 public:
  MimeHeader();

  // Feeds count bytes. remaining becomes -1 when the header goes on past
  // them, else the number of bytes from the first body byte to the end.
  SbBool process(const char *bytes, unsigned int count, int &remaining);
  // TRUE when the header had ended before c (c is then not consumed).
  SbBool putCharacter(char c);

  int parseState;
  int nextState;
  int valueKind;
  int savedState;
  const char *keyword;
  SbString contentType;
  SbString contentEncoding;
  SbString value;
  int contentLength;  // -1 when the header gives none
  int status;

 private:
  void endValue(bool atNewline);
  std::string collected;
};

#endif
