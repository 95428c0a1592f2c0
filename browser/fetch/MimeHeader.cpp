/*
 * Picks the status code and three content fields out of a reply header with a state machine. Its
 * whole position is kept in members, so a header may arrive split at any byte. process feeds
 * putCharacter, a matched keyword leads to a value state, the value gathers in collected, and
 * endValue stores it and chooses the next state. A field the reply lacks keeps what the
 * constructor set.
 */
#include "MimeHeader.h"

#include <climits>
#include <cstdlib>

MimeHeader::MimeHeader()
    : contentType("text/plain"),
      contentLength(-1),
      status(-1),
      parseState(REPLY_START),
      nextState(HEADER_ENDED),
      valueKind(HEADER_ENDED),
      savedState(LINE_START),
      keyword("") {}

static char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void MimeHeader::endValue(bool atNewline) {
  value = collected.c_str();
  switch (valueKind) {
    case STATUS_CODE:
      status = atoi(collected.c_str());
      break;
    case ENCODING_VALUE:
      contentEncoding = value;
      break;
    case TYPE_VALUE:
      contentType = value;
      break;
    case LENGTH_VALUE:
      // Only a number counts: a value that is none gives no length (and
      // is never taken for a length of 0).
      if (!collected.empty() && collected[0] >= '0' && collected[0] <= '9') {
        // Digits are read up to the first other character, and a number too large is held at
        // INT_MAX: "3000000000" gives 2147483647, while "-5" never gets here and leaves -1.
        const long length = strtol(collected.c_str(), nullptr, 10);
        contentLength = length > INT_MAX ? INT_MAX : static_cast<int>(length);
      }
      break;
    default:
      break;
  }
  // The version is the one value followed by another on its line: in "HTTP/1.0 200 OK" the blank
  // after "1.0" leads to STATUS_CODE, and the blank after "200" to SKIP_LINE, which drops "OK".
  if (valueKind == VERSION) {
    if (atNewline) {
      parseState = LINE_START;
      savedState = IN_VALUE;
    } else {
      parseState = STATUS_CODE;
    }
  } else if (atNewline) {
    parseState = LINE_START;
    savedState = LINE_START;
  } else {
    parseState = SKIP_LINE;
  }
}

SbBool MimeHeader::putCharacter(char c) {
  // Dropped before the states see it, so a line ended by CR LF reads like one ended by LF.
  if (c == '\r') return FALSE;
  if (parseState == HEADER_ENDED) return TRUE;
  const unsigned char u = static_cast<unsigned char>(c);
  const bool newline = c == '\n';
  const bool blank = !newline && u <= 0x20;
  for (;;) {
    switch (parseState) {
      case REPLY_START:
        if (lower(c) == 'h') {
          keyword = "ttp/";
          nextState = VERSION;
          parseState = KEYWORD;
        } else {
          parseState = SKIP_LINE;
        }
        return FALSE;
      case KEYWORD:
        if (*keyword != '\0' && lower(c) == *keyword) {
          ++keyword;
          if (*keyword == '\0') parseState = nextState;
        } else {
          parseState = SKIP_LINE;
        }
        return FALSE;
      case VERSION:
      case STATUS_CODE:
      case ENCODING_VALUE:
      case TYPE_VALUE:
      case LENGTH_VALUE:
        // Remembers which field the value belongs to, since parseState moves on. The same
        // character is then looked at again, so "Content-Type:text/html", with no blank after the
        // colon, keeps its first "t".
        valueKind = parseState;
        parseState = BEFORE_VALUE;
        continue;
      case BEFORE_VALUE:
        if (newline) {
          // The value may stand on the next line: if that starts with a blank, LINE_START returns
          // here through savedState.
          savedState = BEFORE_VALUE;
          parseState = LINE_START;
        } else if (!blank) {
          collected.clear();
          parseState = IN_VALUE;
          continue;
        }
        return FALSE;
      case IN_VALUE:
        if (newline || blank) {
          endValue(newline);
        } else {
          collected += c;
        }
        return FALSE;
      case SKIP_LINE:
        if (newline) {
          parseState = LINE_START;
          savedState = LINE_START;
        }
        return FALSE;
      case LINE_START:
        if (newline) {
          parseState = HEADER_ENDED;
        } else if (blank) {
          parseState = savedState;
        } else if (lower(c) == 'c') {
          keyword = "ontent-";
          nextState = AFTER_CONTENT;
          parseState = KEYWORD;
        } else {
          parseState = SKIP_LINE;
        }
        return FALSE;
      case AFTER_CONTENT:
        if (lower(c) == 'e') {
          keyword = "ncoding:";
          nextState = ENCODING_VALUE;
          parseState = KEYWORD;
        } else if (lower(c) == 'l') {
          keyword = "ength:";
          nextState = LENGTH_VALUE;
          parseState = KEYWORD;
        } else if (lower(c) == 't') {
          keyword = "ype:";
          nextState = TYPE_VALUE;
          parseState = KEYWORD;
        } else {
          parseState = SKIP_LINE;
        }
        return FALSE;
      default:
        parseState = SKIP_LINE;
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
  // All bytes were consumed. This is also the result when the header's last newline was the last
  // byte given, so ended() tells the two cases apart. Otherwise the body starts at bytes + count -
  // remaining: with 100 bytes and a header of 80, remaining is 20.
  remaining = -1;
  return TRUE;
}
