/*
 * Finds the decoder for a content encoding and runs it from one open file to another. The
 * constructor fills the table, find picks an entry, and runMailcap drives a DecoderRun by turns of
 * step and poll until it ends or maxSeconds have passed.
 */
#include "Mailcap.h"

#include <poll.h>
#include <strings.h>

#include <chrono>
#include <cstring>
#include <string>

#include "DecoderRun.h"

long Mailcap::maxOutputBytes = 256L * 1024 * 1024;
int Mailcap::maxSeconds = 60;

SbString MailcapEntry::addStringToCommand(const SbString &command, const char *text) {
  std::string cmd(command.getString());
  size_t at = 0;
  // Steps over a "%" not followed by "s"; with no "%s" at all the command comes back unchanged.
  while ((at = cmd.find('%', at)) != std::string::npos) {
    if (at + 1 < cmd.size() && cmd[at + 1] == 's') break;
    ++at;
  }
  if (at == std::string::npos) return command;
  std::string out = cmd.substr(0, at) + text + cmd.substr(at + 2);
  return SbString(out.c_str());
}

SbString MailcapEntry::getCommand(const char *text) const { return addStringToCommand(command, text); }

SbString MailcapEntry::getCommand(const char *text1, const char *text2) const {
  // The inner call uses up the first "%s", so text2 lands in the second: "gzip -c -d %s > %s" with
  // a and b gives "gzip -c -d a > b".
  return addStringToCommand(addStringToCommand(command, text1), text2);
}

Mailcap::Mailcap() {
  append(new MailcapEntry("x-gzip", "gzip -c -d %s > %s", ".gz"));
  append(new MailcapEntry("x-compress", "uncompress -c %s > %s", ".Z"));
}

Mailcap::~Mailcap() {
  for (int i = 0; i < getLength(); ++i) delete static_cast<MailcapEntry *>((*const_cast<Mailcap *>(this))[i]);
}

MailcapEntry *Mailcap::find(const char *encoding) const {
  // An HTTP/1.0 reply may name an encoding without its "x-" (gzip is
  // x-gzip, compress is x-compress), in any case.
  const bool http = strncmp(encoding, "x-", 2) != 0;
  for (int i = 0; i < getLength(); ++i) {
    MailcapEntry *e = static_cast<MailcapEntry *>((*const_cast<Mailcap *>(this))[i]);
    const char *name = e->encoding.getString();
    // Skipping two characters relies on the table's names starting with "x-"; so "GZIP" finds
    // x-gzip.
    if (strcmp(name, encoding) == 0 || (http && strcasecmp(name + 2, encoding) == 0)) return e;
  }
  return nullptr;
}

SbBool Mailcap::runMailcap(const char *encoding, int in, int out) const {
  MailcapEntry *e = find(encoding);
  if (e == nullptr || e->suffix.getLength() == 0) return FALSE;
  DecoderRun run;
  if (!run.start(*e, in, out)) return FALSE;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
  while (run.step() == DecoderRun::RUNNING) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      run.stop();
      break;
    }
    // The result of poll is not needed: after an early wake-up, step and the deadline are simply
    // looked at again.
    struct pollfd p = {run.fd(), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
  return run.outcome() == DecoderRun::DONE ? TRUE : FALSE;
}
