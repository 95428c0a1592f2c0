// The glimmora program on a small desktop: a screen of 800x600 pixels
// under a window manager (openbox). An Error box of two lines and a URL
// of 250 bytes (the triangle cap's refusal of a world deep in folders)
// fits the screen, its OK button and its text with it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "DeepWorlds.h"
#include "DesktopSession.h"
#include "GlimmoraProgram.h"
#include "TestFiles.h"

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

TEST(Desktop, AnErrorBoxWithALongUrlFitsAScreenOfEightHundredPixels) {
  if (openboxPath().empty()) GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
  TempDir tmp;
  Desktop desktop;
  std::string why;
  ASSERT_TRUE(desktop.start("800x600", tmp.path(), why)) << why;
  ProgramDisplay display;
  ASSERT_TRUE(display.open());
  {
    // A world 250 bytes deep in folders.
    std::string dir = tmp.path();
    while (dir.size() < 230) {
      dir += "/folder" + std::to_string(dir.size());
      mkdir(dir.c_str(), 0700);
    }
    const std::string world = dir + "/the-world.wrl";
    ASSERT_TRUE(writeFile(world, deep_worlds::doubling(20)));
    ASSERT_GE(world.size(), 240u);

    StartedPrograms programs(tmp.path());
    ShownWindows errors("Error");
    const pid_t pid = programs.start({world}, "program.err");
    std::string name;
    const Window box = waitForWindow(display.dpy, "Error", &name, pid, static_cast<int>(90 * kSlower));
    ASSERT_NE(box, None) << titleOf(display.dpy) << "\n" << readFile(tmp.file("program.err"));
    ASSERT_TRUE(within(60000, [&] { return managed(display.dpy, box); })) << "taken in by the window manager";
    ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));

    // The box with its frame on the screen, OK button and all.
    const Window root = DefaultRootWindow(display.dpy);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display.dpy, box, &a));
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display.dpy, box, root, 0, 0, &x, &y, &child);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + a.width, 800) << "a box " << a.width << " pixels wide at " << x;
    EXPECT_LE(y + a.height, 600) << "a box " << a.height << " pixels high at " << y;
    // Narrower than the screen: its lines are broken to fit it (a box
    // wider than the screen is made as wide as the screen by the window
    // manager, its lines cut off at its edge).
    EXPECT_LE(a.width, 720) << "lines of at most 600 pixels and the box around them";
    EXPECT_GT(a.width, 300) << "its lines as wide as the box allows";
    EXPECT_EQ(errors.count(), 1);
    stopProgram(pid);
    EXPECT_TRUE(waitForNoWindow(display.dpy, "Glimmora", 30));
  }
  display.close();
  desktop.stop();
}
