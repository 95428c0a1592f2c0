// A component built inside the application's top-level shell. Prints the
// shell's window id once the component is visible, then runs the event
// loop until the window manager's close request ends the process.
#include <Xm/Form.h>

#include <cstdio>

#include "SoXt.h"
#include "SoXtComponent.h"

namespace {

class FormComponent : public SoXtComponent {
 public:
  explicit FormComponent(Widget parent) : SoXtComponent(parent, "form", TRUE) {
    setBaseWidget(XtVaCreateWidget("form", xmFormWidgetClass, parent, XmNwidth, 60, XmNheight, 40, nullptr));
  }
};

void visibilityCB(void *data, SbBool visible) {
  if (!visible) return;
  Widget shell = static_cast<Widget>(data);
  printf("%lu\n", static_cast<unsigned long>(XtWindow(shell)));
  fflush(stdout);
}

}  // namespace

int main() {
  Widget top = SoXt::init("closeprobe", "CloseProbe");
  if (top == nullptr) return 2;
  FormComponent *c = new FormComponent(top);
  c->addVisibilityChangeCallback(visibilityCB, top);
  c->show();
  XtRealizeWidget(top);
  SoXt::mainLoop();
  return 3;
}
