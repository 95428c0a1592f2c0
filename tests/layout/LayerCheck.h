// Reads the quoted includes of the source tree and finds those that run
// from a lower folder up into a higher one.
//
// The folders, lowest first: platform, base, image, fonts, gl, glu, fields,
// actions, nodes, nurbs, engines, nodekits, draggers, xt, browser.  An
// include into a higher folder is one of three kinds:
//   - inside the core: base/, fields/ and actions/ with the node base class
//     (nodes/SoNode.h) are one knot, whose files include each other both
//     ways;
//   - forbidden: from the core folders into nurbs/, engines/, nodekits/,
//     draggers/, xt/ or browser/; and from the libraries under the toolkit
//     (platform/, gl/, glu/, fonts/, image/) into the toolkit at all, in
//     either direction;
//   - any other: a fault unless a line of the allow list names it.
//
// Inside browser/ its folders are layers too (checkBrowser):
//   - sidestack/, the stack of its own long work runs on, is the lowest:
//     it includes no other folder of the browser;
//   - budget/, the cost model, includes no other folder of the browser
//     either;
//   - fetch/, nodes/ and viewers/ include nothing of session/ or window/;
//   - session/ includes nothing of window/, and nothing it reaches, however
//     deep, is the window's, the toolkit's X components (xt/) or an X, Xt
//     or Motif header: the session runs without a window.
#pragma once

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace layers {

inline const std::vector<std::string> &folders() {
  static const std::vector<std::string> order = {"platform", "base",     "image",    "fonts", "gl",
                                                 "glu",      "fields",   "actions",  "nodes", "nurbs",
                                                 "engines",  "nodekits", "draggers", "xt",    "browser"};
  return order;
}

inline int rankOf(const std::string &folder) {
  const auto &order = folders();
  auto it = std::find(order.begin(), order.end(), folder);
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

inline bool isOneOf(const std::string &folder, std::initializer_list<const char *> names) {
  for (const char *n : names)
    if (folder == n) return true;
  return false;
}

inline bool inCoreFolder(const std::string &folder) { return isOneOf(folder, {"base", "fields", "actions"}); }
// The core's files outside its three folders.
inline bool isCoreFile(const std::string &path) {
  return inCoreFolder(path.substr(0, path.find('/'))) || path == "nodes/SoNode.h";
}
inline bool isUnderToolkit(const std::string &folder) {
  return isOneOf(folder, {"platform", "gl", "glu", "fonts", "image"});
}

// One quoted include, from file:line to the file it names.
struct Include {
  std::string from;
  int line;
  std::string to;
};

// One line of the allow list: globs for the including and the included
// file (paths from the top of the tree; * also crosses /).
struct Allowance {
  std::string from, to;
  int line;
};

struct Finding {
  std::vector<Include> upward;      // every include into a higher folder
  std::vector<std::string> faults;  // forbidden or not allowed, one line each
};

inline std::string folderOf(const std::string &path) { return path.substr(0, path.find('/')); }

// Every source and header below the ordered folders, as paths from root.
inline std::vector<std::string> sourceFiles(const std::string &root) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string &folder : folders()) {
    fs::path top = fs::path(root) / folder;
    if (!fs::is_directory(top)) continue;
    for (const auto &e : fs::recursive_directory_iterator(top)) {
      if (!e.is_regular_file()) continue;
      std::string ext = e.path().extension().string();
      if (ext == ".h" || ext == ".c" || ext == ".cpp" || ext == ".inc")
        files.push_back(fs::relative(e.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The quoted includes of every file that name a file of the tree: first
// beside the including file (as the compiler looks), else the one file
// whose path ends with the written name (every folder is on an include
// path).
inline std::vector<Include> quotedIncludes(const std::string &root) {
  namespace fs = std::filesystem;
  std::vector<std::string> files = sourceFiles(root);
  std::map<std::string, std::vector<std::string>> byName;
  for (const std::string &f : files) byName[fs::path(f).filename().string()].push_back(f);
  std::vector<Include> out;
  for (const std::string &f : files) {
    std::ifstream in(fs::path(root) / f);
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
      n++;
      size_t i = text.find_first_not_of(" \t");
      if (i == std::string::npos || text[i] != '#') continue;
      i = text.find_first_not_of(" \t", i + 1);
      if (i == std::string::npos || text.compare(i, 7, "include") != 0) continue;
      size_t open = text.find_first_not_of(" \t", i + 7);
      if (open == std::string::npos || text[open] != '"') continue;
      size_t close = text.find('"', open + 1);
      if (close == std::string::npos) continue;
      std::string name = text.substr(open + 1, close - open - 1);
      std::string beside = (fs::path(f).parent_path() / name).lexically_normal().generic_string();
      std::string target;
      if (std::binary_search(files.begin(), files.end(), beside)) {
        target = beside;
      } else {
        for (const std::string &c : byName[fs::path(name).filename().string()]) {
          if (c.size() >= name.size() && c.compare(c.size() - name.size(), name.size(), name) == 0) {
            target = c;
            break;
          }
        }
      }
      if (!target.empty()) out.push_back({f, n, target});
    }
  }
  return out;
}

// Each line of a list file read by the layout tests, its words after any
// '#' left out, with its number: fn(words, line).
template <class Fn>
void forEachListLine(const std::string &path, Fn fn) {
  std::ifstream in(path);
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    n++;
    std::istringstream words(text.substr(0, text.find('#')));
    fn(words, n);
  }
}

// "FROM TO  # why" lines; '#' starts a comment, blank lines are skipped.
inline std::vector<Allowance> readAllowList(const std::string &path) {
  std::vector<Allowance> list;
  forEachListLine(path, [&](std::istringstream &words, int n) {
    Allowance a;
    if (words >> a.from >> a.to) {
      a.line = n;
      list.push_back(a);
    }
  });
  return list;
}

inline Finding check(const std::string &root, const std::vector<Allowance> &allowed) {
  Finding result;
  std::vector<bool> used(allowed.size(), false);
  for (const Include &inc : quotedIncludes(root)) {
    std::string from = folderOf(inc.from), to = folderOf(inc.to);
    std::string where =
        inc.from + ":" + std::to_string(inc.line) + ": includes " + inc.to + " (" + from + " -> " + to + ")";
    if (isUnderToolkit(from) != isUnderToolkit(to)) {
      if (isUnderToolkit(from)) result.faults.push_back(where + ": below the toolkit, never into it");
      if (rankOf(to) > rankOf(from)) result.upward.push_back(inc);
      continue;
    }
    if (rankOf(to) <= rankOf(from)) continue;
    result.upward.push_back(inc);
    if (inCoreFolder(from) && isCoreFile(inc.to)) continue;
    if (inCoreFolder(from) && isOneOf(to, {"nurbs", "engines", "nodekits", "draggers", "xt", "browser"})) {
      result.faults.push_back(where + ": the core never reaches above nodes/");
      continue;
    }
    bool ok = false;
    for (size_t i = 0; i < allowed.size(); i++) {
      if (fnmatch(allowed[i].from.c_str(), inc.from.c_str(), 0) == 0 &&
          fnmatch(allowed[i].to.c_str(), inc.to.c_str(), 0) == 0) {
        used[i] = true;
        ok = true;
      }
    }
    if (!ok) result.faults.push_back(where + ": into a higher folder, outside the core and the allow list");
  }
  for (size_t i = 0; i < allowed.size(); i++)
    if (!used[i])
      result.faults.push_back("allow list line " + std::to_string(allowed[i].line) + ": " + allowed[i].from + " " +
                              allowed[i].to + " allows nothing");
  return result;
}

// The folder of the browser a file is in ("fetch" for browser/fetch/URL.h);
// "" for a file outside them (browser/main.cpp, or outside browser/).
inline std::string browserFolderOf(const std::string &path) {
  const std::string top = "browser/";
  if (path.compare(0, top.size(), top) != 0) return "";
  size_t slash = path.find('/', top.size());
  return slash == std::string::npos ? "" : path.substr(top.size(), slash - top.size());
}

// What a folder of the browser never includes: the folders named ("*":
// every other folder of the browser, and browser/main.cpp), and why.
struct BrowserRule {
  std::string from;
  std::vector<std::string> never;
  std::string why;
};

inline const std::vector<BrowserRule> &browserRules() {
  static const std::vector<BrowserRule> rules = {
      {"sidestack", {"*"}, "the side stack is the browser's lowest folder"},
      {"budget", {"*"}, "the cost model includes no other folder of the browser"},
      {"fetch", {"session", "window"}, "fetching sits below the session and the window"},
      {"nodes", {"session", "window"}, "the browser's nodes sit below the session and the window"},
      {"viewers", {"session", "window"}, "the viewers sit below the session and the window"},
      {"session", {"window"}, "the session runs without a window"},
  };
  return rules;
}

// The system headers of X, Xt and Motif.
inline bool isXHeader(const std::string &name) {
  return name.compare(0, 4, "X11/") == 0 || name.compare(0, 3, "Xm/") == 0;
}

// The headers a file includes in angle brackets, with their lines.
inline std::vector<std::pair<int, std::string>> systemIncludes(const std::string &root, const std::string &file) {
  std::vector<std::pair<int, std::string>> out;
  std::ifstream in(std::filesystem::path(root) / file);
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    n++;
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos || text[i] != '#') continue;
    i = text.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || text.compare(i, 7, "include") != 0) continue;
    size_t open = text.find_first_not_of(" \t", i + 7);
    if (open == std::string::npos || text[open] != '<') continue;
    size_t close = text.find('>', open + 1);
    if (close != std::string::npos) out.push_back({n, text.substr(open + 1, close - open - 1)});
  }
  return out;
}

// Every include between the browser's folders that a rule forbids, one a
// line.
inline std::vector<std::string> browserFolderFaults(const std::vector<Include> &includes) {
  std::vector<std::string> faults;
  for (const Include &inc : includes) {
    const std::string from = browserFolderOf(inc.from);
    if (from.empty() || inc.to.compare(0, 8, "browser/") != 0) continue;
    const std::string to = browserFolderOf(inc.to);
    if (to == from) continue;
    for (const BrowserRule &r : browserRules()) {
      if (r.from != from) continue;
      bool never = false;
      for (const std::string &n : r.never) never = never || n == "*" || n == to;
      if (never)
        faults.push_back(inc.from + ":" + std::to_string(inc.line) + ": includes " + inc.to + " (" + from + " -> " +
                         (to.empty() ? inc.to : to) + "): " + r.why);
    }
  }
  return faults;
}

// Every window file, xt/ file or X header the session reaches, however
// deep, with the way to it, one a line.
inline std::vector<std::string> sessionReachFaults(const std::string &root, const std::vector<Include> &includes) {
  std::vector<std::string> faults;
  // Every file the session reaches, with the file that first led to it.
  std::map<std::string, std::vector<std::string>> includedBy;
  for (const Include &inc : includes) includedBy[inc.from].push_back(inc.to);
  std::map<std::string, std::string> cameFrom;
  std::vector<std::string> todo;
  for (const std::string &f : sourceFiles(root))
    if (browserFolderOf(f) == "session") {
      cameFrom[f] = "";
      todo.push_back(f);
    }
  auto way = [&cameFrom](const std::string &f) {
    std::string w = f;
    for (std::string at = cameFrom.at(f); !at.empty(); at = cameFrom.at(at)) w = at + " -> " + w;
    return w;
  };
  const std::string why = ": the session runs without a window and without X";
  while (!todo.empty()) {
    const std::string f = todo.back();
    todo.pop_back();
    if (browserFolderOf(f) == "window" || folderOf(f) == "xt") faults.push_back(way(f) + why);
    for (const auto &[line, name] : systemIncludes(root, f))
      if (isXHeader(name)) faults.push_back(way(f) + ":" + std::to_string(line) + ": includes <" + name + ">" + why);
    for (const std::string &to : includedBy[f])
      if (cameFrom.emplace(to, f).second) todo.push_back(to);
  }
  return faults;
}

// The faults of the browser's folders: both of the above.
inline std::vector<std::string> checkBrowser(const std::string &root) {
  const std::vector<Include> includes = quotedIncludes(root);
  std::vector<std::string> faults = browserFolderFaults(includes);
  for (std::string &f : sessionReachFaults(root, includes)) faults.push_back(std::move(f));
  return faults;
}

}  // namespace layers
