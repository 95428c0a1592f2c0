#ifndef GLIMMORA_MAILCAP_H
#define GLIMMORA_MAILCAP_H

#include "MailcapEntry.h"
#include "SbPList.h"

// The fixed table of decoders for encoded downloads.
class Mailcap : public SbPList {
 public:
  Mailcap();
  ~Mailcap();
  MailcapEntry *find(const char *encoding) const;
  // Decodes the whole file open as in (read from its start) into the file
  // open as out, with the encoding's decoder reading its standard input
  // and writing its standard output: no file name is ever needed. FALSE
  // when the encoding is unknown or the decoder did not run to a
  // successful end. Waits for the decoder (a fetch runs it from the event
  // loop instead: DecoderRun).
  SbBool runMailcap(const char *encoding, int in, int out) const;

  // Limits on a decoder's run (what it writes, how long it may take);
  // tests may lower them.
  static long maxOutputBytes;
  static int maxSeconds;
};

#endif
