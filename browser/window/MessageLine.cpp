// The main window's message line (MessageLine.h).
#include "MessageLine.h"

#include <Xm/Xm.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MessageLines.h"
#include "ShownText.h"

namespace {

// The text's width in pixels. Motif measures in 16 bits, which a long
// text overflows: it is measured in pieces short enough for that, and the
// pieces' widths are added.
long textWidth(XmFontList fonts, const char *text) {
  const size_t piece = 128;
  const size_t length = strlen(text);
  long width = 0;
  size_t at = 0;
  do {
    const std::string part(text + at, std::min(piece, length - at));
    XmString s = XmStringCreateLocalized(const_cast<char *>(part.c_str()));
    width += XmStringWidth(fonts, s);
    XmStringFree(s);
    at += part.size();
  } while (at < length);
  return width;
}

}  // namespace

MessageLine::~MessageLine() { free(lastMessage); }

void MessageLine::showFetching(const char *text) {
  fetchingMessage = text != nullptr ? text : " ";
  if (!urlMessageShown) show(fetchingMessage.getString());
}

void MessageLine::showURL(const char *text) {
  if (text != nullptr && text[0] != '\0') {
    urlMessageShown = 1;
    show(text);
  } else {
    urlMessageShown = 0;
    show(fetchingMessage.getString());
  }
}

void MessageLine::show(const char *given) {
  if (label == nullptr) return;
  if (given == nullptr || given[0] == '\0') given = " ";
  // A text of a world (an anchor's URL) may be megabytes long: only its
  // beginning and end can be shown.
  const SbString capped = shownText(given);
  const char *text = capped.getString();
  if (lastMessage != nullptr && strcmp(lastMessage, text) == 0) return;

  XmFontList fonts = nullptr;
  Dimension labelWidth = 0;
  XtVaGetValues(label, XmNfontList, &fonts, XmNwidth, &labelWidth, nullptr);
  static long ellipsisWidth = -1;
  if (ellipsisWidth < 0) ellipsisWidth = textWidth(fonts, "...");

  SbString shown(text);
  if (textWidth(fonts, text) > labelWidth && ellipsisWidth < labelWidth) {
    // The middle gives way to "..." until the rest fits inside the label's
    // margins, cut between characters.
    const int limit = static_cast<int>(labelWidth) - 10;
    shown = cutInTheMiddle(text, limit, [fonts](const std::string &s) {
              const long w = textWidth(fonts, s.c_str());
              return w > INT_MAX ? INT_MAX : static_cast<int>(w);
            }).c_str();
  }
  XmString s = XmStringCreateLocalized(const_cast<char *>(shown.getString()));
  XtVaSetValues(label, XmNlabelString, s, nullptr);
  XmStringFree(s);
  if (XtIsRealized(label)) {
    XFlush(XtDisplay(label));
    XmUpdateDisplay(label);
  }
  free(lastMessage);
  lastMessage = strdup(text);
}
