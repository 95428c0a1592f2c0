#include "MimeHeader.h"

#include <climits>
#include <cstdlib>

MimeHeader::MimeHeader()
    : parseState(1), nextState(0), valueKind(0), savedState(12), keyword(""),
      contentType("text/plain"), contentLength(-1), status(-1) {}

static char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void MimeHeader::endValue(bool atNewline) {
  value = collected.c_str();
  switch (valueKind) {
    case 3: status = atoi(collected.c_str()); break;
    case 6: contentEncoding = value; break;
    case 7: contentType = value; break;
    case 8:
      // Only a number counts: a value that is none gives no length (and
      // is never taken for a length of 0).
      if (!collected.empty() && collected[0] >= '0' && collected[0] <= '9') {
        const long length = strtol(collected.c_str(), nullptr, 10);
        contentLength = length > INT_MAX ? INT_MAX : static_cast<int>(length);
      }
      break;
    default: break;
  }
  if (valueKind == 2) {
    if (atNewline) {
      parseState = 12;
      savedState = 10;
    } else {
      parseState = 3;
    }
  } else if (atNewline) {
    parseState = 12;
    savedState = 12;
  } else {
    parseState = 11;
  }
}

SbBool MimeHeader::putCharacter(char c) {
  if (c == '\r') return FALSE;
  if (parseState == 0) return TRUE;
  const unsigned char u = static_cast<unsigned char>(c);
  const bool newline = c == '\n';
  const bool blank = !newline && u <= 0x20;
  for (;;) {
    switch (parseState) {
      case 1:
        if (lower(c) == 'h') {
          keyword = "ttp/";
          nextState = 2;
          parseState = 13;
        } else {
          parseState = 11;
        }
        return FALSE;
      case 13:
        if (*keyword != '\0' && lower(c) == *keyword) {
          ++keyword;
          if (*keyword == '\0') parseState = nextState;
        } else {
          parseState = 11;
        }
        return FALSE;
      case 2: case 3: case 6: case 7: case 8:
        valueKind = parseState;
        parseState = 9;
        continue;
      case 9:
        if (newline) {
          savedState = 9;
          parseState = 12;
        } else if (!blank) {
          collected.clear();
          parseState = 10;
          continue;
        }
        return FALSE;
      case 10:
        if (newline || blank) {
          endValue(newline);
        } else {
          collected += c;
        }
        return FALSE;
      case 11:
        if (newline) {
          parseState = 12;
          savedState = 12;
        }
        return FALSE;
      case 12:
        if (newline) {
          parseState = 0;
        } else if (blank) {
          parseState = savedState;
        } else if (lower(c) == 'c') {
          keyword = "ontent-";
          nextState = 5;
          parseState = 13;
        } else {
          parseState = 11;
        }
        return FALSE;
      case 5:
        if (lower(c) == 'e') {
          keyword = "ncoding:";
          nextState = 6;
          parseState = 13;
        } else if (lower(c) == 'l') {
          keyword = "ength:";
          nextState = 8;
          parseState = 13;
        } else if (lower(c) == 't') {
          keyword = "ype:";
          nextState = 7;
          parseState = 13;
        } else {
          parseState = 11;
        }
        return FALSE;
      default:
        parseState = 11;
        return FALSE;
    }
  }
}

SbBool MimeHeader::process(const char *bytes, unsigned int count, int &remaining) {
  remaining = static_cast<int>(count);
  for (unsigned int i = 0; i < count; ++i) {
    if (putCharacter(bytes[i])) return TRUE;
    --remaining;
  }
  remaining = -1;
  return TRUE;
}
