// The message text of a Motif message box, its segments joined with a
// newline after each separator.
#pragma once

#include <Xm/Xm.h>

#include <string>

namespace glimmora_test {

inline std::string dialogText(Widget dialog) {
  XmString xs = nullptr;
  XtVaGetValues(dialog, XmNmessageString, &xs, nullptr);
  std::string all;
  XmStringContext ctx;
  if (xs != nullptr && XmStringInitContext(&ctx, xs)) {
    char *text;
    XmStringCharSet cs;
    XmStringDirection dir;
    Boolean sep;
    while (XmStringGetNextSegment(ctx, &text, &cs, &dir, &sep)) {
      all += text;
      if (sep) all += "\n";
      XtFree(text);
      XtFree(cs);
    }
    XmStringFreeContext(ctx);
  }
  if (xs != nullptr) XmStringFree(xs);
  return all;
}

}  // namespace glimmora_test
