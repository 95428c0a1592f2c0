// Measures the hand-written sources against the sizes the tree keeps
// (tests/layout/sizes.limits): how long a function may grow, and how long
// the files named there.
//
// A function is measured from the first line of its declaration (a
// template's head included, the comments above it not) to the line of its
// closing brace.  The measure reads the code, not the words: comments,
// string and character literals and preprocessor lines are blanked first,
// so that a brace in them counts for nothing.  Lambdas and local classes
// are part of the function they are written in.  A constructor's member
// initialisers written with braces (`a_{1}`) belong to the constructor.
//
// Hand-written means: under the library and program folders (not tests/,
// where the tests and the benchmarks are), and not in a folder of generated
// files, which opts out of the formatter with a .clang-format of its own
// saying `DisableFormat: true` (the generator's output is kept as it is
// written).
#pragma once

#include <fnmatch.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LayerCheck.h"

namespace sizes {

// The text with comments, literals and preprocessor lines blanked; every
// newline kept, so that line numbers stay those of the file.
inline std::string codeOnly(const std::string &src) {
  std::string out;
  out.reserve(src.size());
  const size_t n = src.size();
  size_t i = 0;
  auto keepNewlines = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; k++)
      if (src[k] == '\n') out += '\n';
  };
  while (i < n) {
    char c = src[i];
    if (c == '/' && i + 1 < n && src[i + 1] == '/') {
      while (i < n && src[i] != '\n') i++;
      continue;
    }
    if (c == '/' && i + 1 < n && src[i + 1] == '*') {
      size_t end = src.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      keepNewlines(i, end);
      out += ' ';
      i = end;
      continue;
    }
    if (c == 'R' && i + 1 < n && src[i + 1] == '"' &&
        (i == 0 || !(std::isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_'))) {
      size_t open = src.find('(', i + 2);
      if (open != std::string::npos) {
        std::string close = ")" + src.substr(i + 2, open - (i + 2)) + "\"";
        size_t end = src.find(close, open + 1);
        end = end == std::string::npos ? n : end + close.size();
        keepNewlines(i, end);
        out += "\"\"";
        i = end;
        continue;
      }
    }
    if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1]))))) {
      // A literal; a quote between digits is a digit separator.
      size_t k = i + 1;
      while (k < n && src[k] != c && src[k] != '\n') k += src[k] == '\\' ? 2 : 1;
      out += c;
      out += c;
      i = k < n && src[k] == c ? k + 1 : k;
      continue;
    }
    out += c;
    i++;
  }
  // Preprocessor lines, continuations included.
  std::istringstream lines(out);
  std::string result, line;
  bool continued = false;
  while (std::getline(lines, line)) {
    size_t first = line.find_first_not_of(" \t");
    bool directive = continued || (first != std::string::npos && line[first] == '#');
    continued = directive && !line.empty() && line.back() == '\\';
    if (!directive) result += line;
    result += '\n';
  }
  return result;
}

struct Function {
  int line;          // its first line
  int lines;         // how many lines it spans
  std::string head;  // its declaration, on one line
};

namespace detail {

inline bool initialisesValue(const std::string &before);

inline bool startsWithWord(const std::string &s, const char *word) {
  size_t len = std::char_traits<char>::length(word);
  return s.compare(0, len, word) == 0 &&
         (s.size() == len || !(std::isalnum(static_cast<unsigned char>(s[len])) || s[len] == '_'));
}

// Whether the text before a brace outside any function opens a function's
// body: it holds a parameter list, and is neither a scope (namespace, class,
// enum, extern "C") nor a variable's initialiser.
inline bool opensFunction(const std::string &before) {
  if (before.find('(') == std::string::npos) return false;
  for (const char *scope : {"namespace", "extern", "class", "struct", "union", "enum", "typedef", "using"})
    if (startsWithWord(before, scope)) {
      // template <...> class X { ... } and struct S { ... } are scopes; a
      // function returning a struct type is written without the keyword.
      return false;
    }
  if (startsWithWord(before, "template")) {
    // Skip the template head and judge what follows it.
    int depth = 0;
    size_t k = before.find('<');
    for (; k != std::string::npos && k < before.size(); k++) {
      if (before[k] == '<') depth++;
      if (before[k] == '>' && --depth == 0) break;
    }
    if (k == std::string::npos || k >= before.size()) return false;
    std::string rest = before.substr(k + 1);
    size_t first = rest.find_first_not_of(" \t\n");
    return first != std::string::npos && opensFunction(rest.substr(first));
  }
  // `T x = {` and `T x = f(...) {`: an initialiser, unless the = is an
  // operator's name or a comparison.
  return !initialisesValue(before.substr(0, before.find('(')));
}

// Whether a brace opened after `before` is a member initialiser's
// (`Ctor() : a_{1}, b_{2} {`): the parameter list is closed, a single colon
// follows it, and the brace comes right after a name.
inline bool initialisesMember(const std::string &before) {
  size_t close = before.rfind(')');
  size_t colon = before.find(':', before.find(')'));
  if (close == std::string::npos || colon == std::string::npos) return false;
  if (colon + 1 < before.size() && before[colon + 1] == ':') return false;
  size_t last = before.find_last_not_of(" \t\n");
  if (last == std::string::npos) return false;
  char c = before[last];
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '>';
}

// Whether a brace outside functions opens a variable's initialiser: an =
// that is neither an operator's name nor a comparison comes first.
inline bool initialisesValue(const std::string &before) {
  for (size_t k = before.find('='); k != std::string::npos; k = before.find('=', k + 1)) {
    bool comparison = (k > 0 && std::string("=!<>").find(before[k - 1]) != std::string::npos) ||
                      (k + 1 < before.size() && before[k + 1] == '=');
    bool named = before.rfind("operator", k) != std::string::npos;
    if (!comparison && !named) return true;
  }
  return false;
}

}  // namespace detail

// The functions of one file's code (as codeOnly leaves it).
inline std::vector<Function> functions(const std::string &code) {
  // Scope: a namespace's, a class's or an enum's; Body: a function's;
  // Block: any brace inside a body; Initialiser: a member initialiser's;
  // Value: a variable's initialiser outside functions (a table, a lambda
  // called at once), whose insides are not read for functions.
  enum Kind { Scope, Body, Block, Initialiser, Value };
  struct Open {
    Kind kind;
    int line;
    std::string head;
  };
  std::vector<Open> stack;
  std::vector<Function> found;
  std::string before;  // the text since the last ; { or } outside functions
  int beforeLine = 0;  // the line of its first character
  int line = 1;
  int inBody = 0;  // how many Body and Value entries are on the stack
  for (char c : code) {
    if (c == '\n') line++;
    if (c == '{') {
      if (inBody) {
        stack.push_back({Block, line, ""});
      } else if (!stack.empty() && stack.back().kind == Initialiser) {
        stack.push_back({Initialiser, line, ""});
      } else if (detail::initialisesMember(before)) {
        stack.push_back({Initialiser, line, ""});
      } else if (detail::opensFunction(before)) {
        stack.push_back({Body, beforeLine ? beforeLine : line, before});
        inBody++;
        before.clear();
        beforeLine = 0;
      } else if (detail::initialisesValue(before)) {
        stack.push_back({Value, line, ""});
        inBody++;
      } else {
        stack.push_back({Scope, line, ""});
        before.clear();
        beforeLine = 0;
      }
      continue;
    }
    if (c == '}') {
      if (stack.empty()) continue;
      Open o = stack.back();
      stack.pop_back();
      if (o.kind == Initialiser) {
        before += "{}";
        continue;
      }
      if (o.kind == Value) inBody--;
      if (o.kind == Body) {
        inBody--;
        std::string head;  // on one line, its spaces run together
        for (char h : o.head) {
          bool space = std::isspace(static_cast<unsigned char>(h));
          if (!space)
            head += h;
          else if (!head.empty() && head.back() != ' ')
            head += ' ';
        }
        if (!head.empty() && head.back() == ' ') head.pop_back();
        found.push_back({o.line, line - o.line + 1, head});
      }
      if (!inBody) {
        before.clear();
        beforeLine = 0;
      }
      continue;
    }
    if (inBody) continue;
    if (c == ';') {
      before.clear();
      beforeLine = 0;
      continue;
    }
    if (c == ':' && (before == "public" || before == "private" || before == "protected")) {
      before.clear();
      beforeLine = 0;
      continue;
    }
    if (before.empty() && std::isspace(static_cast<unsigned char>(c))) continue;
    if (before.empty()) beforeLine = line;
    before += c;
  }
  return found;
}

// One size the tree keeps (a line of sizes.limits).
struct Limit {
  std::string what;     // "function" or "file"
  std::string pattern;  // for a file: a glob of paths from the top (* also crosses /)
  int lines;
  int line;  // of the limits file
};

inline std::vector<Limit> readLimits(const std::string &path) {
  std::vector<Limit> out;
  layers::forEachListLine(path, [&](std::istringstream &words, int n) {
    Limit l{"", "", 0, n};
    if (!(words >> l.what)) return;
    if (l.what == "file") words >> l.pattern;
    words >> l.lines;
    out.push_back(l);
  });
  return out;
}

// Whether a folder of the tree holds generated files: its own
// .clang-format turns the formatter off.
inline bool generatedFolder(const std::filesystem::path &dir) {
  std::ifstream in(dir / ".clang-format");
  std::string text;
  while (std::getline(in, text))
    if (text.substr(0, text.find('#')).find("DisableFormat: true") != std::string::npos) return true;
  return false;
}

// The hand-written sources under the tree's folders (paths from the top).
inline std::vector<std::string> handWritten(const std::string &root) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  for (const std::string &f : layers::sourceFiles(root))
    if (!generatedFolder((fs::path(root) / f).parent_path())) out.push_back(f);
  return out;
}

inline std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every size the limits set that a hand-written file passes, one line each.
inline std::vector<std::string> check(const std::string &root, const std::vector<Limit> &limits) {
  std::vector<std::string> faults;
  for (const std::string &f : handWritten(root)) {
    std::string text = readAll(root + "/" + f);
    int fileLines = 0;
    for (char c : text) fileLines += c == '\n';
    if (!text.empty() && text.back() != '\n') fileLines++;
    std::vector<Function> fns;
    bool measured = false;
    for (const Limit &l : limits) {
      if (l.what == "file" && fnmatch(l.pattern.c_str(), f.c_str(), 0) == 0 && fileLines > l.lines)
        faults.push_back(f + ": " + std::to_string(fileLines) + " lines, over the " + std::to_string(l.lines) +
                         " that tests/layout/sizes.limits:" + std::to_string(l.line) + " allows " + l.pattern);
      if (l.what != "function") continue;
      if (!measured) fns = functions(codeOnly(text));
      measured = true;
      for (const Function &fn : fns)
        if (fn.lines > l.lines)
          faults.push_back(f + ":" + std::to_string(fn.line) + ": " + fn.head.substr(0, 100) + ": " +
                           std::to_string(fn.lines) + " lines, over the " + std::to_string(l.lines) +
                           " that tests/layout/sizes.limits:" + std::to_string(l.line) + " allows a function");
    }
  }
  return faults;
}

}  // namespace sizes
