// The private X server every x11 test runs against.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>

#include "XvfbServer.h"

TEST(PrivateXServer, HasA24BitAndAn8BitScreen) {
  ASSERT_NE(glimmora_test::sharedXvfb(), nullptr);
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "DISPLAY=" << getenv("DISPLAY");
  ASSERT_GE(ScreenCount(d), 2);
  EXPECT_EQ(DefaultDepth(d, 0), 24);
  EXPECT_EQ(DisplayWidth(d, 0), 1280);
  EXPECT_EQ(DefaultDepth(d, 1), 8);
  XVisualInfo vi;
  EXPECT_TRUE(XMatchVisualInfo(d, 0, 24, TrueColor, &vi));
  XCloseDisplay(d);
}

TEST(PrivateXServer, ServerGlxExtensionIsOff) {
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  int op, ev, err;
  EXPECT_FALSE(XQueryExtension(d, "GLX", &op, &ev, &err));
  XCloseDisplay(d);
}
