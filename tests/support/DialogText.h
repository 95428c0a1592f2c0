// The message text of a Motif message box: its segments, each with
// whether a separator ends it, and the whole text with a newline after each
// separator.
#pragma once

#include <Xm/Xm.h>

#include <string>
#include <utility>
#include <vector>

namespace glimmora_test {

// The segments of the box's message, in order, each with whether a
// separator follows it.
inline std::vector<std::pair<std::string, bool>> dialogSegments(Widget dialog) {
  XmString xs = nullptr;
  XtVaGetValues(dialog, XmNmessageString, &xs, nullptr);
  std::vector<std::pair<std::string, bool>> segments;
  XmStringContext ctx;
  if (xs != nullptr && XmStringInitContext(&ctx, xs)) {
    char *text;
    XmStringCharSet cs;
    XmStringDirection dir;
    Boolean sep;
    while (XmStringGetNextSegment(ctx, &text, &cs, &dir, &sep)) {
      segments.emplace_back(text, sep != False);
      XtFree(text);
      XtFree(cs);
    }
    XmStringFreeContext(ctx);
  }
  if (xs != nullptr) XmStringFree(xs);
  return segments;
}

inline std::string dialogText(Widget dialog) {
  std::string all;
  for (const auto &segment : dialogSegments(dialog)) {
    all += segment.first;
    if (segment.second) all += "\n";
  }
  return all;
}

}  // namespace glimmora_test
