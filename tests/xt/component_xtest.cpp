// The component base: shells, titles, visibility, the close request and
// help cards.
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "SoXtComponent.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

class FormComponent : public SoXtComponent {
 public:
  FormComponent(Widget parent, const char *name, SbBool inside) : SoXtComponent(parent, name, inside) {
    Widget under = getParentWidget();
    setBaseWidget(XtVaCreateWidget(name, xmFormWidgetClass, under, XmNwidth, 80, XmNheight, 60, nullptr));
    registered = getBaseWidget();
    registerWidget(registered);
  }
  // The widget may be gone already (its shell destroyed first): its entry
  // goes all the same, or a later widget at its address would lead here.
  ~FormComponent() override { unregisterWidget(registered); }
  Widget registered = nullptr;
  int realizeHooks = 0;

 protected:
  void afterRealizeHook() override {
    realizeHooks++;
    SoXtComponent::afterRealizeHook();
  }
};

struct VisibilityLog {
  std::vector<int> changes;
};

void visibilityCB(void *data, SbBool visible) { static_cast<VisibilityLog *>(data)->changes.push_back(visible); }

// A window's name or icon name (fetch is XFetchName or XGetIconName).
std::string nameOf(Display *dpy, Window w, Status (*fetch)(Display *, Window, char **)) {
  char *name = nullptr;
  if (!fetch(dpy, w, &name) || name == nullptr) return "";
  std::string s = name;
  XFree(name);
  return s;
}

std::string windowName(Display *dpy, Window w) { return nameOf(dpy, w, XFetchName); }

}  // namespace

TEST(SoXtComponentShell, TitleVisibilityAndCloseRequest) {
  topLevel();
  FormComponent c(nullptr, "ownShell", TRUE);  // no parent: a shell of its own
  EXPECT_TRUE(c.isTopLevelShell());
  Widget shell = c.getParentWidget();
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(XtIsShell(shell));
  EXPECT_NE(shell, SoXt::getTopLevelWidget());
  EXPECT_EQ(SoXtComponent::getComponent(c.getBaseWidget()), &c);
  EXPECT_EQ(SoXtComponent::getComponent(nullptr), nullptr);

  VisibilityLog log;
  c.addVisibilityChangeCallback(visibilityCB, &log);
  c.setTitle("T1");
  EXPECT_FALSE(c.isVisible());

  c.show();
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  Display *dpy = XtDisplay(shell);
  EXPECT_EQ(windowName(dpy, XtWindow(shell)), "T1");
  EXPECT_EQ(log.changes, std::vector<int>({1}));
  EXPECT_EQ(c.realizeHooks, 1);
  EXPECT_STREQ(c.getIconTitle(), "Xt Comp");

  // A title set while the window is up is there at once.
  c.setTitle("T2");
  XSync(dpy, False);
  EXPECT_EQ(windowName(dpy, XtWindow(shell)), "T2");

  c.hide();
  runFor(50);
  EXPECT_FALSE(c.isVisible());
  EXPECT_EQ(log.changes, std::vector<int>({1, 0}));

  c.show();
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  EXPECT_EQ(log.changes, std::vector<int>({1, 0, 1}));
  EXPECT_EQ(c.realizeHooks, 1);  // the hook runs for the first map only

  // The window manager's close request hides a component's own shell.
  sendDeleteWindow(dpy, XtWindow(shell));
  ASSERT_TRUE(runUntil([&] { return !c.isVisible(); }));
  EXPECT_EQ(log.changes, std::vector<int>({1, 0, 1, 0}));

  c.removeVisibilityChangeCallback(visibilityCB, &log);
  c.show();
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  EXPECT_EQ(log.changes.size(), 4u);
}

TEST(SoXtComponentShell, DefaultTitleWhenNoneWasSet) {
  topLevel();
  FormComponent c(nullptr, "untitled", TRUE);
  c.show();
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  EXPECT_EQ(windowName(XtDisplay(c.getParentWidget()), XtWindow(c.getParentWidget())), "Xt Component");
  EXPECT_STREQ(c.getTitle(), "Xt Component");
}

TEST(SoXtComponentShell, SizeGoesToTheShell) {
  topLevel();
  FormComponent c(nullptr, "sized", TRUE);
  c.setSize(SbVec2s(123, 77));
  c.show();
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  SbVec2s s = c.getSize();
  EXPECT_EQ(s[0], 123);
  EXPECT_EQ(s[1], 77);
  XWindowAttributes a;
  XGetWindowAttributes(XtDisplay(c.getParentWidget()), XtWindow(c.getParentWidget()), &a);
  EXPECT_EQ(a.width, 123);
  EXPECT_EQ(a.height, 77);
}

TEST(SoXtComponentShell, ShownAgainWhereItWasHidden) {
  topLevel();
  FormComponent c(nullptr, "placed", TRUE);
  c.show();
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  Widget shell = c.getParentWidget();
  Display *dpy = XtDisplay(shell);
  XMoveWindow(dpy, XtWindow(shell), 310, 220);  // as a user would
  runFor(50);
  c.hide();
  runFor(20);
  c.show();
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  int x = -1, y = -1;
  Window child;
  XTranslateCoordinates(dpy, XtWindow(shell), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, 310);
  EXPECT_EQ(y, 220);
}

// Fills a stretch of the stack, as any later call may.
__attribute__((noinline)) void scribbleOnTheStack() {
  volatile char junk[4096];
  for (size_t i = 0; i < sizeof(junk); i++) junk[i] = '#';
}

// The shell keeps the position text handed to it at hide and reads it at
// the next show: the text must live on after hide returns.
TEST(SoXtComponentShell, PositionTextGivenAtHideOutlivesTheCall) {
  topLevel();
  FormComponent c(nullptr, "placedText", TRUE);
  c.show();
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  Widget shell = c.getParentWidget();
  XMoveWindow(XtDisplay(shell), XtWindow(shell), 140, 90);
  ASSERT_TRUE(runUntil([&] {
    Position x = 0, y = 0;
    XtVaGetValues(shell, XmNx, &x, XmNy, &y, nullptr);
    return x == 140 && y == 90;
  }));
  c.hide();
  scribbleOnTheStack();
  String geometry = nullptr;
  XtVaGetValues(shell, XmNgeometry, &geometry, nullptr);
  ASSERT_NE(geometry, nullptr);
  const char *inside = reinterpret_cast<const char *>(&c);
  EXPECT_TRUE(geometry >= inside && geometry < inside + sizeof(c)) << "the text lives in the component";
  scribbleOnTheStack();
  EXPECT_STREQ(geometry, "+140+90");
}

TEST(SoXtComponentInside, NoShellNoCloseProtocolHideUnmanages) {
  topLevel();
  Widget shell = makeShell("host");
  Widget form = makeForm(shell, "host", 100, 100);
  FormComponent c(form, "inside", TRUE);
  EXPECT_FALSE(c.isTopLevelShell());
  EXPECT_EQ(c.getParentWidget(), form);
  c.setTitle("ignored");  // the parent is no shell: the host's title stays
  c.show();
  EXPECT_TRUE(XtIsManaged(c.getBaseWidget()));
  SoXt::show(shell);
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  EXPECT_NE(windowName(XtDisplay(shell), XtWindow(shell)), "ignored");
  c.hide();
  EXPECT_FALSE(XtIsManaged(c.getBaseWidget()));
  runFor(50);
  EXPECT_FALSE(c.isVisible());
  XtDestroyWidget(shell);
}

TEST(SoXtComponentInside, ShellParentIsHandledButNotShown) {
  topLevel();
  Widget shell = makeShell("givenShell");
  FormComponent c(shell, "inShell", TRUE);
  EXPECT_TRUE(c.isTopLevelShell());
  c.setTitle("Given");
  c.show();  // manages the form only
  EXPECT_TRUE(XtIsManaged(c.getBaseWidget()));
  EXPECT_FALSE(XtIsRealized(shell));
  SoXt::show(shell);
  ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
  EXPECT_EQ(windowName(XtDisplay(shell), XtWindow(shell)), "Given");
  c.hide();  // hides the handled shell
  EXPECT_FALSE(XtIsRealized(shell));
  EXPECT_FALSE(c.isVisible());
}

namespace {

// A component that is given another window's shell and builds its widget
// in a dialog of its own below it, as a preferences dialog does.
class DialogComponent : public SoXtComponent {
 public:
  explicit DialogComponent(Widget shell) : SoXtComponent(shell, "dialog", TRUE) {
    XmString title = XmStringCreateLocalized(const_cast<char *>("Own Title"));
    Arg args[1];
    XtSetArg(args[0], XmNdialogTitle, title);
    setBaseWidget(XmCreateMessageDialog(shell, const_cast<char *>("dialog"), args, 1));
    XmStringFree(title);
  }
};

}  // namespace

// The dialog's first showing leaves the titles of the window it was given
// as they were; the dialog keeps its own title.
TEST(SoXtComponentInside, DialogInAGivenShellLeavesThatShellsTitles) {
  topLevel();
  Widget shell = makeShell("mainShell");
  XtVaSetValues(shell, XmNtitle, "Main", XmNiconName, "Main Icon", XmNwidth, 100, XmNheight, 100, nullptr);
  SoXt::show(shell);
  {
    DialogComponent c(shell);
    EXPECT_TRUE(c.isTopLevelShell());
    c.show();
    ASSERT_TRUE(runUntil([&] { return c.isVisible(); }));
    runUntilIdle();
    Display *dpy = XtDisplay(shell);
    EXPECT_EQ(windowName(dpy, XtWindow(shell)), "Main");
    EXPECT_EQ(nameOf(dpy, XtWindow(shell), XGetIconName), "Main Icon");
    EXPECT_EQ(windowName(dpy, XtWindow(XtParent(c.getBaseWidget()))), "Own Title");
  }
  XtDestroyWidget(shell);
}

TEST(SoXtComponentClose, TopLevelWindowExitsWithStatusZero) {
  topLevel();
  pid_t pid;
  int fd = -1;
  ASSERT_TRUE(spawnWithOutput({std::string(GLIMMORA_BINARY_DIR) + "/tests/bin/xt_close_program"}, pid, fd));

  FILE *f = fdopen(fd, "r");
  unsigned long window = 0;
  ASSERT_EQ(fscanf(f, "%lu", &window), 1);
  fclose(f);
  sendDeleteWindow(SoXt::getDisplay(), window);

  int status = 0;
  for (int i = 0; i < 500; i++) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    usleep(10000);  // poll: the condition is looked at again, under a deadline (5 s)
    if (i == 499) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the program did not exit";
    }
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---------------------------------------------------------------------------
// Help cards, with the stand-in viewer first on PATH.

namespace {

class HelpCardTest : public testing::Test {
 protected:
  void SetUp() override {
    topLevel();
    char tmpl[] = "/tmp/xt-help-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    logFile = dir + "/args.log";
    oldPath = getenv("PATH") ? getenv("PATH") : "";
    std::string path = std::string(GLIMMORA_BINARY_DIR) + "/tests/pelliver:" + oldPath;
    setenv("PATH", path.c_str(), 1);
    setenv("PELLIVER_LOG", logFile.c_str(), 1);
    unsetenv("PELLIVER_STATUS");
    unsetenv("SO_HELP_DIR");
    component = new FormComponent(nullptr, "helpHost", TRUE);
    component->show();
    ASSERT_TRUE(runUntil([&] { return component->isVisible(); }));
  }
  void TearDown() override {
    releaseContext();
    delete component;
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("PELLIVER_LOG");
    unsetenv("PELLIVER_STATUS");
    unsetenv("SO_HELP_DIR");
    std::string cmd[] = {dir + "/card.help", logFile};
    for (const std::string &f : cmd) unlink(f.c_str());
    rmdir(dir.c_str());
  }

  void writeCard() { std::ofstream(dir + "/card.help") << "card\n"; }

  // The arguments the viewer got, or nothing when it did not run.
  std::vector<std::string> viewerArgs() {
    std::vector<std::string> args;
    std::ifstream in(logFile);
    std::string line;
    while (std::getline(in, line)) args.push_back(line);
    return args;
  }

  // An RGB context of screen 0 current on a window of its visual.
  void makeRgbContextCurrent() {
    Display *dpy = SoXt::getDisplay();
    int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
    XVisualInfo *vi = glXChooseVisual(dpy, 0, attrs);
    ASSERT_NE(vi, nullptr);
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(dpy, RootWindow(dpy, 0), vi->visual, AllocNone);
    glWindow =
        XCreateWindow(dpy, RootWindow(dpy, 0), 0, 0, 8, 8, 0, vi->depth, InputOutput, vi->visual, CWColormap, &wa);
    ctx = glXCreateContext(dpy, vi, nullptr, True);
    XFree(vi);
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(glXMakeCurrent(dpy, glWindow, ctx));
  }
  void releaseContext() {
    if (ctx == nullptr) return;
    Display *dpy = SoXt::getDisplay();
    glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, glWindow);
    ctx = nullptr;
  }

  // The text of the error box below the component's shell, and whether
  // only OK is managed; the box is taken away.
  std::string takeErrorBox(bool *onlyOk) {
    runFor(20);
    Widget dialog = XtNameToWidget(component->getParentWidget(), "*Error Dialog");
    if (dialog == nullptr) return "";
    XmString xs = nullptr;
    XtVaGetValues(dialog, XmNmessageString, &xs, nullptr);
    char *text = SoXt::decodeString(xs);
    std::string s = text != nullptr ? text : "";
    XtFree(text);
    XmStringFree(xs);
    *onlyOk = XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON)) &&
              !XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON)) &&
              !XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
    XtDestroyWidget(XtParent(dialog));
    runFor(20);
    return s;
  }

  std::string dir, logFile, oldPath;
  FormComponent *component = nullptr;
  GLXContext ctx = nullptr;
  Window glWindow = 0;
};

}  // namespace

TEST_F(HelpCardTest, CardUnderHelpDirRunsTheViewer) {
  writeCard();
  setenv("SO_HELP_DIR", dir.c_str(), 1);
  makeRgbContextCurrent();
  component->openHelpCard("card.help");
  EXPECT_EQ(viewerArgs(), std::vector<std::string>({"-v", dir + "/card.help"}));
  bool onlyOk = false;
  EXPECT_EQ(takeErrorBox(&onlyOk), "");
}

TEST_F(HelpCardTest, CardGivenByPathWithoutContextIsShownInMonochrome) {
  writeCard();
  component->openHelpCard((dir + "/card.help").c_str());
  EXPECT_EQ(viewerArgs(), std::vector<std::string>({"-v", "-b", dir + "/card.help"}));
}

TEST_F(HelpCardTest, MissingCardShowsTheBoxAndRunsNothing) {
  setenv("SO_HELP_DIR", dir.c_str(), 1);
  makeRgbContextCurrent();
  const char *names[] = {"card.help", ""};
  for (const char *name : names) {
    component->openHelpCard(name);
    EXPECT_TRUE(viewerArgs().empty()) << name;
    bool onlyOk = false;
    EXPECT_EQ(takeErrorBox(&onlyOk), "Tessarin Help Cards not installed.") << name;
    EXPECT_TRUE(onlyOk);
  }
}

TEST_F(HelpCardTest, FailingOrMissingViewerShowsTheBox) {
  writeCard();
  setenv("SO_HELP_DIR", dir.c_str(), 1);
  setenv("PELLIVER_STATUS", "3", 1);
  component->openHelpCard("card.help");
  EXPECT_FALSE(viewerArgs().empty());
  bool onlyOk = false;
  EXPECT_EQ(takeErrorBox(&onlyOk), "pelliver not installed on this system.");

  unsetenv("PELLIVER_STATUS");
  setenv("PATH", "/nonexistent", 1);
  component->openHelpCard("card.help");
  EXPECT_EQ(takeErrorBox(&onlyOk), "pelliver not installed on this system.");
  EXPECT_TRUE(onlyOk);
}
