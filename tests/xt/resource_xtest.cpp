// X resource lookup along component paths, and the value conversions.
#include <gtest/gtest.h>

#include <X11/Xresource.h>
#include <Xm/Form.h>
#include <clocale>

#include "SoXtComponent.h"
#include "SoXtResource.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// A component whose base widget is a plain Motif form but whose class name is set to
// SoXtRenderArea, so a specification written for that class can match only if the lookup takes the
// component's class into the path. The inner form is where the lookups start: they must climb from
// it through the registered form.
class AreaComponent : public SoXtComponent {
 public:
  AreaComponent(Widget parent, const char *name) : SoXtComponent(parent, name, TRUE) {
    setClassName("SoXtRenderArea");
    Widget form = XtVaCreateWidget(name, xmFormWidgetClass, parent, nullptr);
    setBaseWidget(form);
    registerWidget(form);
    registered = form;
    inner = makeForm(form, "inner");
  }
  // Also when the form went with its shell before this component.
  ~AreaComponent() override { unregisterWidget(registered); }
  Widget inner;
  // Kept apart from the base widget because the destructor needs the same key that was registered,
  // even when the widget itself is gone. It is used only as that key.
  Widget registered;
};

}  // namespace

TEST(SoXtResource, ComponentsStandInThePathByNameAndClass) {
  topLevel();
  Widget shell = makeShell("resShell");
  Widget form = makeForm(shell, "host");
  AreaComponent one(form, "one");
  AreaComponent two(form, "two");
  // The first specification goes by class and reaches both components; the second goes by name and
  // reaches only the one called "one".
  putResource("*SoXtRenderArea*backgroundColor: #0000ff");
  putResource("*one*marker: only one");

  SbColor c(0, 0, 0);
  SoXtResource r1(one.inner), r2(two.inner);
  ASSERT_TRUE(r1.getResource("backgroundColor", "BackgroundColor", c));
  EXPECT_EQ(c, SbColor(0, 0, 1));
  // Back to black, so that the second lookup has to write the blue itself.
  c.setValue(0, 0, 0);
  ASSERT_TRUE(r2.getResource("backgroundColor", "BackgroundColor", c));
  EXPECT_EQ(c, SbColor(0, 0, 1));

  char *text = nullptr;
  ASSERT_TRUE(r1.getResource("marker", "Marker", text));
  EXPECT_STREQ(text, "only one");
  text = nullptr;
  EXPECT_FALSE(r2.getResource("marker", "Marker", text));
  EXPECT_EQ(text, nullptr);

  // The application's own name and class head the path.
  putResource("Probe*resShell*host.level: 7");
  // The type of the variable picks the conversion: a short is read as a number, an int as a
  // boolean word.
  int level = -1;
  short s = -1;
  SoXtResource hostRes(form);
  ASSERT_TRUE(hostRes.getResource("level", "Level", s));
  EXPECT_EQ(s, 7);
  EXPECT_FALSE(hostRes.getResource("level", "Level", level));  // 7 is no boolean word

  SoXtResource none(nullptr);
  EXPECT_FALSE(none.getResource("backgroundColor", "BackgroundColor", c));
  // The shell goes while both components still live; their destructors run at the end of the test.
  XtDestroyWidget(shell);
}

TEST(SoXtResource, ValueConversions) {
  topLevel();
  Display *dpy = SoXt::getDisplay();
  // A "#" starts a hexadecimal number. Decimal reading stops at the first other character, so
  // "0x10" gives 0. What does not fit a short wraps: 70000 - 65536 = 4464.
  struct IntCase {
    const char *text;
    bool ok;
    short value;
  } shorts[] = {
      {"#0010", true, 16},   {"12", true, 12},          {"0x10", true, 0}, {"-5", true, -5},  {"#ffff", true, -1},
      {"70000", true, 4464}, {"99999999999", false, 0}, {"#", false, 0},   {"abc", false, 0}, {"", false, 0},
  };
  for (const IntCase &c : shorts) {
    // A value no case expects, to show that a failed conversion leaves the variable alone.
    short v = 123;
    EXPECT_EQ(SoXtResource::convert(c.text, v) != 0, c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 123) << c.text;
  }
  unsigned short u = 0;
  EXPECT_TRUE(SoXtResource::convert("#ffff", u));
  EXPECT_EQ(u, 65535);

  struct BoolCase {
    const char *text;
    bool ok;
    int value;
  } bools[] = {{"True", true, 1}, {"on", true, 1},    {"Off", true, 0}, {"false", true, 0},
               {"yes", false, 0}, {"TRUE", false, 0}, {"1", false, 0}};
  for (const BoolCase &c : bools) {
    int v = 42;
    EXPECT_EQ(SoXtResource::convert(c.text, v) != 0, c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 42) << c.text;
  }

  SbColor color(0.5f, 0.5f, 0.5f);
  EXPECT_TRUE(SoXtResource::convert(dpy, "red", color));
  EXPECT_EQ(color, SbColor(1, 0, 0));
  EXPECT_FALSE(SoXtResource::convert(dpy, "no such colour", color));
  EXPECT_EQ(color, SbColor(1, 0, 0));

  // Floats read the same under a decimal-comma locale.
  const char *old = setlocale(LC_NUMERIC, nullptr);
  // Copied, since the next setlocale call may overwrite the string.
  std::string saved = old != nullptr ? old : "C";
  setlocale(LC_NUMERIC, "de_DE.UTF-8");
  float f = 0;
  EXPECT_TRUE(SoXtResource::convert("2.5", f));
  EXPECT_EQ(f, 2.5f);
  EXPECT_FALSE(SoXtResource::convert("x", f));
  setlocale(LC_NUMERIC, saved.c_str());

  // The full-name form.
  putResource("Probe.answer: 42");
  short answer = 0;
  EXPECT_TRUE(SoXtResource::getResource(dpy, "Probe.answer", "Probe.Answer", answer));
  EXPECT_EQ(answer, 42);
  EXPECT_FALSE(SoXtResource::getResource(dpy, "Probe.missing", "Probe.Missing", answer));
}
