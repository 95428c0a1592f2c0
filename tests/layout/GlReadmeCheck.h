// Holds gl/README.md to the files of gl/: its "Files, one line each"
// section names every source below gl/ but the public headers (one list
// item "- `path`: ..." each, paths from gl/), and nothing in the whole guide
// names a file that is not there.
#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace glreadme {

inline bool isSource(const std::filesystem::path &p) {
  std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".inc" || ext == ".py";
}

// Every source below gl/ but include/, as paths from gl/.
inline std::set<std::string> glSources(const std::string &root) {
  namespace fs = std::filesystem;
  std::set<std::string> files;
  fs::path gl = fs::path(root) / "gl";
  for (const auto &e : fs::recursive_directory_iterator(gl)) {
    if (!e.is_regular_file() || !isSource(e.path())) continue;
    std::string rel = fs::relative(e.path(), gl).generic_string();
    if (rel.rfind("include/", 0) != 0) files.insert(rel);
  }
  return files;
}

inline std::vector<std::string> faults(const std::string &root) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  std::ifstream in(fs::path(root) / "gl" / "README.md");
  if (!in) return {"gl/README.md is missing"};
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);

  // The list: its items' paths, in the section's order.
  std::set<std::string> listed;
  bool inFiles = false, sawFiles = false;
  static const std::regex item(R"(^- `([^`]+)`)");
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].rfind("## ", 0) == 0) {
      inFiles = lines[i] == "## Files, one line each";
      sawFiles = sawFiles || inFiles;
      continue;
    }
    std::smatch m;
    if (inFiles && std::regex_search(lines[i], m, item)) {
      if (!listed.insert(m[1]).second)
        out.push_back("gl/README.md:" + std::to_string(i + 1) + ": " + m[1].str() + " is listed twice");
    }
  }
  if (!sawFiles) out.push_back("gl/README.md has no section \"## Files, one line each\"");
  std::set<std::string> sources = glSources(root);
  for (const std::string &f : sources)
    if (!listed.count(f)) out.push_back("gl/" + f + " is not named in gl/README.md's file list");

  // Every name of a file anywhere in the guide: a path from gl/ or from the
  // top of the tree, or the bare name of a file below gl/.
  std::set<std::string> bare;
  for (const auto &e : fs::recursive_directory_iterator(fs::path(root) / "gl"))
    if (e.is_regular_file()) bare.insert(e.path().filename().string());
  static const std::regex name(R"([A-Za-z0-9_./-]+\.(cpp|h|c|inc|py)\b)");
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string &l = lines[i];
    for (auto it = std::sregex_iterator(l.begin(), l.end(), name); it != std::sregex_iterator(); ++it) {
      std::string n = it->str();
      size_t after = static_cast<size_t>(it->position() + it->length());
      if (after < l.size() && l[after] == '*') continue;  // a pattern, not a name
      bool there = n.find('/') == std::string::npos
                       ? bare.count(n) > 0
                       : fs::exists(fs::path(root) / "gl" / n) || fs::exists(fs::path(root) / n);
      if (!there) out.push_back("gl/README.md:" + std::to_string(i + 1) + ": names " + n + ", which is gone");
    }
  }
  return out;
}

}  // namespace glreadme
