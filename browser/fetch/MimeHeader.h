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
  // TRUE once the empty line that ends the header has been read.
  SbBool ended() const { return parseState == HEADER_ENDED; }

  SbString contentType;
  SbString contentEncoding;
  SbString value;
  int contentLength;  // -1 when the header gives none
  int status;

 private:
  // Where the reader stands; the values are those of the reply's own
  // state table.
  enum State {
    HEADER_ENDED = 0,
    REPLY_START = 1,     // the first character of the reply
    VERSION = 2,         // the protocol version after "HTTP/"
    STATUS_CODE = 3,     // the status code after the version
    AFTER_CONTENT = 5,   // "Content-" read: E, L or T follows
    ENCODING_VALUE = 6,  // after "Content-Encoding:"
    TYPE_VALUE = 7,      // after "Content-Type:"
    LENGTH_VALUE = 8,    // after "Content-Length:"
    BEFORE_VALUE = 9,    // blanks before a value
    IN_VALUE = 10,       // the value's characters
    SKIP_LINE = 11,      // the rest of the line is skipped
    LINE_START = 12,     // the first character of a line
    KEYWORD = 13         // the rest of a keyword is being matched
  };
  void endValue(bool atNewline);

  State parseState;
  State nextState;   // taken when the keyword being matched ends
  State valueKind;   // the state that began the value being read
  State savedState;  // taken when a line continues on the next line
  const char *keyword;
  std::string collected;
};

#endif
