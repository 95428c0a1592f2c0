#include "MessageLines.h"

#include <cstddef>

namespace {

const char kCut[] = "...";

// The bytes of the character at text[at]: a UTF-8 character in its
// shortest form is whole; any other byte (a continuation byte by itself,
// a byte no character begins with, a character cut short or overlong, a
// surrogate) is a character of its own.
size_t characterBytes(const std::string &text, size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  if (text.size() - at < length) return 1;
  for (size_t k = 1; k < length; k++) {
    const unsigned char b = static_cast<unsigned char>(text[at + k]);
    if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 1;
  }
  return length;
}

}  // namespace

std::string cutInTheMiddle(const std::string &text, int maxWidth,
                           const std::function<int(const std::string &)> &width) {
  // Where each character starts, and the end.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += characterBytes(text, i)) starts.push_back(i);
  starts.push_back(text.size());
  const size_t characters = starts.size() - 1;
  auto kept = [&](size_t n) {
    const size_t front = (n + 1) / 2, back = n / 2;
    return text.substr(0, starts[front]) + kCut + text.substr(starts[characters - back]);
  };
  // The most characters kept that still fit (the width grows with them).
  size_t low = 0, high = characters > 0 ? characters - 1 : 0;
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (width(kept(mid)) <= maxWidth)
      low = mid;
    else
      high = mid - 1;
  }
  return kept(low);
}

namespace {

// One line of the text broken at its blanks into lines of at most
// maxWidth, added to lines (an empty line stays one).
void breakLine(const std::string &line, int maxWidth, const std::function<int(const std::string &)> &width,
               std::vector<std::string> &lines) {
  std::string current;
  size_t at = 0;
  while (at < line.size()) {
    const size_t begin = line.find_first_not_of(" \t", at);
    if (begin == std::string::npos) break;
    size_t end = line.find_first_of(" \t", begin);
    if (end == std::string::npos) end = line.size();
    at = end;
    std::string word = line.substr(begin, end - begin);
    if (width(word) > maxWidth) word = cutInTheMiddle(word, maxWidth, width);
    const std::string joined = current.empty() ? word : current + " " + word;
    if (current.empty() || width(joined) <= maxWidth) {
      current = joined;
    } else {
      lines.push_back(current);
      current = word;
    }
  }
  lines.push_back(current);
}

}  // namespace

std::vector<std::string> messageLines(const std::string &text, int maxWidth, int maxLines,
                                      const std::function<int(const std::string &)> &width) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    const size_t end = text.find('\n', from);
    breakLine(text.substr(from, end == std::string::npos ? std::string::npos : end - from), maxWidth, width, lines);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  if (maxLines < 3) maxLines = 3;
  const size_t most = static_cast<size_t>(maxLines);
  if (lines.size() > most) {
    const size_t tail = (most - 1) / 2, head = most - 1 - tail;
    std::vector<std::string> kept(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head));
    kept.push_back(kCut);
    kept.insert(kept.end(), lines.end() - static_cast<std::ptrdiff_t>(tail), lines.end());
    lines = kept;
  }
  return lines;
}
