// A bookmark request that netscape refuses shows the "Warning" box on the
// browser's top-level window when the main window has installed no hook.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <Xm/MessageB.h>
#include <Xm/Xm.h>

#include <string>

#include "DialogText.h"
#include "OutsideBrowser.h"
#include "OutsideBrowserTestSupport.h"
#include "SoXt.h"

namespace {

using namespace outside_test;

// Both strings belong to the caller: Motif hands out a copy of the dialog's title and
// XmStringGetLtoR allocates its text, so each is released once the std::string holds the
// characters. A missing title, or one with no text in the default charset, gives an empty string.
std::string dialogTitle(Widget dialog) {
  XmString xs = nullptr;
  XtVaGetValues(dialog, XmNdialogTitle, &xs, nullptr);
  char *text = nullptr;
  std::string title;
  if (xs != nullptr && XmStringGetLtoR(xs, XmFONTLIST_DEFAULT_TAG, &text) && text != nullptr) {
    title = text;
    XtFree(text);
  }
  if (xs != nullptr) XmStringFree(xs);
  return title;
}

TEST_F(Outside, RefusedBookmarkShowsAWarningBox) {
  Widget top = SoXt::init("glimmora", "Glimmora");
  ASSERT_NE(top, nullptr);
  XtVaSetValues(top, XmNwidth, 100, XmNheight, 100, nullptr);
  XtRealizeWidget(top);
  install("netscape");
  // Makes the recorder fail the -remote command, as when no netscape is running. With no warning
  // callback set on the object, that refusal has to bring up the box itself.
  setenv("RECORDER_REMOTE_STATUS", "1", 1);
  OutsideBrowser outside;
  outside.sendBrowserRequest(OutsideBrowser::addBookmarkCommand("file://localhost/w.wrl", "My \"Room\"").getString());
  // The asterisk lets the box lie at any depth below the top level.
  Widget dialog = XtNameToWidget(top, "*Error Dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(XtIsManaged(dialog));
  EXPECT_EQ(dialogTitle(dialog), "Warning");
  std::string text = glimmora_test::dialogText(dialog);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  EXPECT_EQ(text, "You must have a netscape browser running\nbefore you can add a bookmark.");
  EXPECT_NE(readFile(log).find("netscape [-remote] [addBookmark(file://localhost/w.wrl,\"My 'Room'\")]"),
            std::string::npos);
}

}  // namespace
