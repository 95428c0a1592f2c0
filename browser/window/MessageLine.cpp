// The main window's message line (MessageLine.h).
#include "MessageLine.h"

#include <Xm/Xm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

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
  static const char ellipsis[] = "...";
  if (ellipsisWidth < 0) ellipsisWidth = textWidth(fonts, ellipsis);

  const int length = static_cast<int>(strlen(text));
  long width = textWidth(fonts, text);
  SbString shown(text);
  if (width > labelWidth && ellipsisWidth < labelWidth) {
    // Remove characters around the middle until the rest and "..." fit:
    // middle, middle + 1, middle - 1, middle + 2, ...
    const long limit = static_cast<long>(labelWidth) - 10;
    char one[2] = {0, 0};
    auto charWidth = [&](int at) {
      one[0] = text[at];
      return textWidth(fonts, one);
    };
    int first = length / 2, last = first;  // removed run [first, last]
    if (first <= 0) return;
    width += ellipsisWidth - charWidth(first);
    bool right = true;
    while (width > limit) {
      if (right && last + 1 < length) {
        width -= charWidth(++last);
      } else {
        if (first - 1 <= 0) return;  // would reach the first character: left as it was
        width -= charWidth(--first);
      }
      right = !right;
    }
    shown = SbString(text).getSubString(0, first - 1);
    shown += ellipsis;
    shown += text + last + 1;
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
