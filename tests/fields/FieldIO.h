// Value forms of single fields through memory, and a recorder of posted
// errors, for the value field tests.
#ifndef GLIMMORA_TESTS_FIELDS_FIELDIO_H
#define GLIMMORA_TESTS_FIELDS_FIELDIO_H

#include <cstdlib>
#include <string>
#include <vector>

#include "SoDB.h"
#include "SoDebugError.h"
#include "SoError.h"
#include "SoField.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"

namespace fieldio {

inline std::string bufferText(SoOutput &out) {
  void *p;
  size_t n;
  out.getBuffer(p, n);
  std::string s(static_cast<const char *>(p), n);
  free(p);
  return s;
}

// The value's text form alone (a compact output writes no header).
inline std::string writeAscii(const SoField &f) {
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  out.setCompact(TRUE);
  f.writeValue(&out);
  return bufferText(out);
}

// The binary form behind the binary header line.
inline std::string writeBinary(const SoField &f) {
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  out.setBinary(TRUE);
  out.writeHeader();
  f.writeValue(&out);
  return bufferText(out);
}

// The binary form without the header.
inline std::string binaryBody(const SoField &f) { return writeBinary(f).substr(24); }

inline bool readText(SoField &f, const std::string &text, std::string *rest = nullptr) {
  SoInput in;
  in.setBuffer(text.data(), text.size());
  bool ok = f.readValue(&in);
  if (rest != nullptr) {
    rest->clear();
    char c;
    while (in.get(c)) *rest += c;
  }
  return ok;
}

// Reads a binary form made by writeBinary.
inline bool readBinary(SoField &f, const std::string &bytes) {
  SoInput in;
  in.setBuffer(bytes.data(), bytes.size());
  return f.readValue(&in);
}

// Collects the texts of every error posted while it lives.
class ErrorRecorder {
 public:
  ErrorRecorder() {
    SoError::setHandlerCallback(record, &texts);
    SoDebugError::setHandlerCallback(record, &texts);
    SoReadError::setHandlerCallback(record, &texts);
  }
  ~ErrorRecorder() {
    SoError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
    SoDebugError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
    SoReadError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
  }
  bool contains(const std::string &part) const {
    for (const std::string &t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> texts;

 private:
  static void record(const SoError *error, void *data) {
    static_cast<std::vector<std::string> *>(data)->push_back(error->getDebugString().getString());
  }
};

}  // namespace fieldio

#endif
