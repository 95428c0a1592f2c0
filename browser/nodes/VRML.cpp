#include "VRML.h"

#include "AsciiText.h"
#include "EmissiveBaseColor.h"
#include "FontStyle.h"
#include "SceneSize.h"
#include "SearchInlineAction.h"
#include "SoLocateHighlightSeparator.h"
#include "VrmlLOD.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlUnknownNode.h"
#include "WWWAnchor.h"
#include "WWWInline.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

URLInfo VRML::currentURL;

namespace {
// Index of the "/" that ends "scheme://host" at the start of s (the length
// of s when the host runs to the end), or -1 when s has no such root.
long rootEnd(const std::string &s) {
  std::string::size_type start = s.find_first_not_of(' ');
  if (start == std::string::npos) return -1;
  std::string::size_type sep = s.find("://", start);
  if (sep == std::string::npos || s.find('/', start) < sep) return -1;
  std::string::size_type end = s.find('/', sep + 3);
  return end == std::string::npos ? static_cast<long>(s.size()) : static_cast<long>(end);
}

// Collapses "/segment/../" into "/" from the left, stopping at the first
// ".." that is no parent reference or has no segment before it. The root
// ("http://host") is never eaten into: a ".." right after it is dropped.
void collapseParents(std::string &s) {
  const long protectedEnd = rootEnd(s);
  for (;;) {
    std::string::size_type found = s.find("..");
    if (found == std::string::npos || found == 0) return;
    long i = static_cast<long>(found);
    if (s[i - 1] != '/' || i + 2 >= static_cast<long>(s.size()) || s[i + 2] != '/') return;
    if (protectedEnd >= 0 && i - 1 == protectedEnd) {
      s.erase(static_cast<size_t>(i - 1), 3);
      continue;
    }
    long j = i - 2;
    while (j >= 0 && s[static_cast<size_t>(j)] != '/') j--;
    if (j < 0 || (protectedEnd >= 0 && j < protectedEnd)) return;
    s.erase(static_cast<size_t>(j + 1), static_cast<size_t>(i + 3 - (j + 1)));
  }
}
}  // namespace

void VRML::expandURLString(const URLInfo &base, const SbString &name, SbString &result) {
  std::string n = name.getString();
  std::string out;
  if (n.find(':') != std::string::npos) {
    out = n;
  } else {
    std::string::size_type start = n.find_first_not_of(' ');
    n = start == std::string::npos ? std::string() : n.substr(start);
    if (!n.empty() && n[0] == '/') {
      out = std::string(base.root.getString()) + n;
    } else {
      out = base.directory.getString();
      if (n.empty() || n[0] == '#') out += base.file.getString();
      out += n;
    }
  }
  collapseParents(out);
  result = out.c_str();
}

namespace {

// An absolute path with its "." segments and empty segments dropped and
// each ".." taken back with the segment before it ("/.." stays "/").
std::string withoutDotSegments(const std::string &path) {
  std::string out;
  std::string::size_type at = 0;
  while (at < path.size()) {
    std::string::size_type end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string segment = path.substr(at, end - at);
    if (segment == "..") {
      const std::string::size_type last = out.rfind('/');
      out.erase(last == std::string::npos ? 0 : last);
    } else if (!segment.empty() && segment != ".") {
      out += "/" + segment;
    }
    at = end + 1;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

void VRML::localFileURL(const SbString &name, SbString &path, SbString &url) {
  std::string p = name.getString();
  if (p[0] != '/') {
    std::string cwd;
    if (char *dir = getcwd(nullptr, 0)) {  // any length
      cwd = dir;
      free(dir);
    }
    p = cwd + "/" + p;
  }
  // The file as it is shown and read again later (Reload, the history)
  // names it without "." and ".." steps.
  p = withoutDotSegments(p);
  path = p.c_str();
  url = strncmp(p.c_str(), "/localhost", 10) == 0 ? "file:/" : "file://localhost";
  url += path;
}

size_t VRML::schemeLength(const char *text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (text == nullptr || !letter(text[0])) return 0;
  size_t n = 1;
  while (letter(text[n]) || (text[n] >= '0' && text[n] <= '9') || text[n] == '+' || text[n] == '.' || text[n] == '-')
    ++n;
  return text[n] == ':' ? n : 0;
}

SbString VRML::typedLocationURL(const SbString &typed) {
  std::string t = typed.getString();
  const char *blanks = " \t\r\n\f\v";
  const std::string::size_type first = t.find_first_not_of(blanks);
  if (first == std::string::npos) return typed;
  t = t.substr(first, t.find_last_not_of(blanks) - first + 1);
  const SbString text(t.c_str());
  if (t.find(':') != std::string::npos) return text;
  SbString path, url;
  if (t[0] != '/' && currentURL.directory.getLength() > 0) {
    expandURLString(currentURL, text, url);
    return url;
  }
  localFileURL(text, path, url);
  return url;
}

void VRML::initClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  VrmlSeparator::initClass();
  SoLocateHighlightSeparator::initClass();
  AsciiText::initClass();
  FontStyle::initClass();
  WWWAnchor::initClass();
  WWWInline::initClass();
  VrmlTexture2::initClass();
  VrmlLOD::initClass();
  VrmlUnknownNode::initClass();
  SearchInlineAction::initClass();
  EmissiveBaseColor::initClass();
  // The cost model counts inlines, ASCII texts and levels of detail as
  // what they are.
  SceneSize::countAsInline(WWWInline::getClassTypeId(),
                           [](const SoNode *n) { return static_cast<const WWWInline *>(n)->isLoaded() != 0; });
  SceneSize::countAsText(
      AsciiText::getClassTypeId(),
      [](const SoNode *n) -> const SoMFString & { return static_cast<const AsciiText *>(n)->string; },
      AsciiText::maxLineCharacters);
  SceneSize::countAsLevelOfDetail(VrmlLOD::getClassTypeId());
}
