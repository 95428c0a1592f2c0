// Builds small printable Type 1 fonts for tests: encrypted charstrings,
// subroutines and the eexec part.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fonttest {

// Encrypts plain bytes with the eexec key, as hexadecimal text.
inline std::string eexecHex(const std::string &plain, unsigned short key = 55665) {
  std::string hex;
  static const char digits[] = "0123456789abcdef";
  unsigned short r = key;
  int col = 0;
  for (unsigned char p : plain) {
    unsigned char c = static_cast<unsigned char>(p ^ (r >> 8));
    r = static_cast<unsigned short>((c + r) * 52845u + 22719u);
    hex += digits[c >> 4];
    hex += digits[c & 15];
    if (++col % 32 == 0) hex += '\n';
  }
  return hex + "\n";
}

// A charstring: four leading bytes, then the encoded bytes, encrypted.
inline std::string charstring(const std::vector<int> &bytes) {
  std::string plain = "abcd";
  for (int b : bytes) plain += static_cast<char>(b);
  std::string out;
  unsigned short r = 4330;
  for (unsigned char p : plain) {
    unsigned char c = static_cast<unsigned char>(p ^ (r >> 8));
    r = static_cast<unsigned short>((c + r) * 52845u + 22719u);
    out += static_cast<char>(c);
  }
  return out;
}

inline int num(int v) { return v + 139; }  // small numbers -107..107

// A complete small Type 1 font: subroutines and charstrings as given.
inline std::string type1Font(const std::vector<std::string> &subrs,
                             const std::vector<std::pair<std::string, std::string>> &chars,
                             const std::string &subrsLine = "", long declaredLength = -1, int indexShift = 0) {
  std::string priv = "xxxx dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n";
  priv += subrsLine.empty() ? "/Subrs " + std::to_string(subrs.size()) + " array\n" : subrsLine;
  for (size_t i = 0; i < subrs.size(); i++)
    priv +=
        "dup " + std::to_string(i + indexShift) + " " + std::to_string(subrs[i].size()) + " RD " + subrs[i] + " NP\n";
  priv += "ND\n2 index /CharStrings " + std::to_string(chars.size()) + " dict dup begin\n";
  for (auto &[name, cs] : chars)
    priv += "/" + name + " " + std::to_string(declaredLength >= 0 ? declaredLength : static_cast<long>(cs.size())) +
            " RD " + cs + " ND\n";
  priv += "end\nend\n";
  return "%!PS-AdobeFont-1.0: Hostile 001\n/FontName /Hostile def\n/isFixedPitch false def\n"
         "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\ncurrentfile eexec\n" +
         eexecHex(priv) + "0000000000000000\ncleartomark\n";
}

}  // namespace fonttest
