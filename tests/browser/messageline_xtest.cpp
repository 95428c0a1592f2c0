// The main window's message line in a label of its own, in a font of
// fixed width: a text wider than the line loses its middle to "...", as
// much kept as fits inside the label's margins (to the character, at the
// exact width and one pixel short of it), cut between characters whatever
// its bytes; a text that fits is shown whole.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <Xm/Label.h>
#include <Xm/Xm.h>

#include <string>

#include "../xt/XtTestSupport.h"
#include "MessageLine.h"

using namespace xttest;

namespace {

int widthIn(XmFontList fonts, const std::string &text) {
  XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
  const int w = XmStringWidth(fonts, s);
  XmStringFree(s);
  return w;
}

// 100 characters that differ from their neighbours: where a cut falls
// shows.
std::string hundredCharacters() {
  std::string text = "http://host/";
  while (text.size() < 94) text += static_cast<char>('a' + text.size() % 26);
  return text + "/w.wrl";
}

}  // namespace

TEST(MessageLine, ATextTooWideLosesItsMiddleAndKeepsAsMuchAsFitsToTheCharacter) {
  Display *dpy = XtDisplay(topLevel());
  XFontStruct *font = XLoadQueryFont(dpy, "fixed");
  ASSERT_NE(font, nullptr);
  XmFontList fonts = XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  const int c = widthIn(fonts, "x");
  ASSERT_GT(c, 0);
  ASSERT_EQ(widthIn(fonts, "..."), 3 * c) << "a font of fixed width";
  const std::string hundred = hundredCharacters();
  // A run of bytes that are no part of a UTF-8 character in a URL.
  const std::string run = "http://host/" + std::string(60, '\xA0') + "/world.wrl";

  struct Case {
    const char *what;
    std::string text;
    int width;  // the label's, its margins (5 pixels each side) included
    std::string shown;
  } cases[] = {
      {"fits: shown whole", "http://host/w.wrl", 10 + 17 * c, "http://host/w.wrl"},
      {"43 characters fit exactly: 20 of the beginning, 20 of the end", hundred, 10 + 43 * c,
       hundred.substr(0, 20) + "..." + hundred.substr(80)},
      {"a pixel short of 43: 20 and 19", hundred, 10 + 43 * c - 1, hundred.substr(0, 20) + "..." + hundred.substr(81)},
      {"bytes that are not UTF-8 are characters: both ends stay", run, 10 + 33 * c,
       run.substr(0, 15) + "..." + run.substr(run.size() - 15)},
  };
  Widget shell = makeShell("messageLine");
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Widget label = XtVaCreateManagedWidget("msgArea", xmLabelWidgetClass, shell, XmNalignment, XmALIGNMENT_BEGINNING,
                                           XmNfontList, fonts, XmNrecomputeSize, False, XmNmarginWidth, 5, XmNwidth,
                                           static_cast<Dimension>(k.width), nullptr);
    MessageLine line;
    line.setLabel(label);
    line.showURL(k.text.c_str());
    const std::string shown = labelOf(label);
    EXPECT_EQ(shown, k.shown);
    EXPECT_LE(widthIn(fonts, shown), k.width - 10) << "inside the margins";
    // The fetches' text, hidden by the anchor's URL, comes back when the
    // pointer leaves the anchor.
    line.showFetching("Done.");
    EXPECT_EQ(labelOf(label), shown);
    line.showURL(nullptr);
    EXPECT_EQ(labelOf(label), "Done.");
    XtDestroyWidget(label);
  }
  XtDestroyWidget(shell);
  XmFontListFree(fonts);
  XFreeFont(dpy, font);
}
