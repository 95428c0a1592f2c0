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
#pragma once

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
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

// "FROM TO  # why" lines; '#' starts a comment, blank lines are skipped.
inline std::vector<Allowance> readAllowList(const std::string &path) {
  std::vector<Allowance> list;
  std::ifstream in(path);
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    n++;
    text = text.substr(0, text.find('#'));
    std::istringstream words(text);
    Allowance a;
    if (words >> a.from >> a.to) {
      a.line = n;
      list.push_back(a);
    }
  }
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

}  // namespace layers
