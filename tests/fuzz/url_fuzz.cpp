// Fuzz target for the URLs a world names: the first line is the world's own
// URL, every further line a name read from it (an inline, anchor or texture
// URL). Each name is expanded against the world's URL as the browser nodes
// do, split into host, port and path as an HTTP fetch does, given its type
// from its suffixes as a local file is, and cleaned into a fetch request.
// Expansion must stay put when done again on a full URL, the host must be
// the start of the text, the path start with "/", and nothing may read
// outside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MimeTypes.h"
#include "Preferences.h"
#include "SoDB.h"
#include "URLInfo.h"
#include "VRML.h"
#include "VrmlURL.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void oneName(const URLInfo &base, const std::string &name) {
  SbString expanded;
  VRML::expandURLString(base, SbString(name.c_str()), expanded);
  const std::string full = expanded.getString();
  if (full.find(':') != std::string::npos) {
    SbString again;
    VRML::expandURLString(base, expanded, again);
    check(full == again.getString());
  }

  if (full.compare(0, 7, "http://") == 0) {
    SbString host, path;
    int port = -1;
    URL::parseHttpInfo(full.c_str() + 7, host, port, path);
    const std::string h = host.getString();
    check(full.compare(7, h.size(), h) == 0);
    check(path.getString()[0] == '/');
  }

  SbString type, encoding;
  URL::mimeTypes->find(full.c_str(), type, encoding);
  check(type.getLength() > 0);

  // A request made and dropped unstarted: only the cleaning of its text.
  VrmlURL *request = new VrmlURL(expanded);
  const std::string cleaned = request->urlString.getString();
  check(cleaned.find_first_of(" \t\n\r\f\v#") == std::string::npos);
  request->destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    // The preferences file goes to a private directory, never the user's.
    char dir[] = "/tmp/gmurlfuzzXXXXXX";
    if (mkdtemp(dir) == nullptr) abort();
    setenv("HOME", dir, 1);
    SoDB::init();
    VRML::initClasses();
    URL::preferences = new Preferences;
    return true;
  }();
  (void)initialised;

  const std::string text(reinterpret_cast<const char *>(data), size);
  // Names are C strings in the nodes' fields: a NUL ends one.
  size_t end = text.find('\n');
  URLInfo base;
  base.setURL(SbString(text.substr(0, end).c_str()));
  while (end != std::string::npos) {
    size_t next = text.find('\n', end + 1);
    oneName(base, text.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1).c_str());
    end = next;
  }
  return 0;
}
