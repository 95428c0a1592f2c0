/*
 * Splits a base URL by plain string search: the last slash parts directory from file, the scheme
 * decides the root.
 */
#include "URLInfo.h"

#include <strings.h>

#include <string>

void URLInfo::setURL(const SbString &u) {
  std::string s = u.getString();
  std::string::size_type slash = s.rfind('/');
  if (slash == std::string::npos) {
    makeEmpty();
    return;
  }
  url = u;
  directory = s.substr(0, slash + 1).c_str();
  file = s.substr(slash + 1).c_str();
  // Leading blanks are skipped for the root only; url and directory keep them.
  std::string::size_type start = s.find_first_not_of(' ');
  if (start == std::string::npos) start = s.size();
  if (strncasecmp(s.c_str() + start, "http://", 7) == 0) {
    std::string::size_type end = s.find('/', start + 7);
    if (end == std::string::npos) end = s.size();
    root = s.substr(start, end - start).c_str();
  } else if (strncasecmp(s.c_str() + start, "file:", 5) == 0) {
    root = "file:/";
  } else {
    root = "";
  }
}

void URLInfo::makeEmpty() {
  url = "";
  directory = "";
  file = "";
  root = "";
}
