#ifndef GLIMMORA_MAILCAPENTRY_H
#define GLIMMORA_MAILCAPENTRY_H

#include "SbString.h"

// A content encoding with the decoder that undoes it.
class MailcapEntry {
 public:
  MailcapEntry(const char *e, const char *c, const char *s) : encoding(e), command(c), suffix(s) {}

  // command with its first "%s" replaced by text.
  static SbString addStringToCommand(const SbString &command, const char *text);
  SbString getCommand(const char *text) const;
  SbString getCommand(const char *text1, const char *text2) const;

  SbString encoding;
  // The decoder's command line as shown to people; the decoder itself runs
  // from program, with the file name as its last argument, never through a shell.
  SbString command;
  SbString suffix;
};

#endif
