// The preferences dialog: home scene, temporary directory, HTTP proxy and
// SOCKS host with their ports.
#include "PreferencesDialog.h"

#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "Preferences.h"
#include "SoXt.h"

namespace {

// A label gadget showing its own name, aligned to its end.
Widget label(Widget parent, const char *name, Arg *extra = nullptr, Cardinal numExtra = 0) {
  // extra goes in at creation, so the alignment and margin set afterwards win over the same
  // resources given there.
  Widget l = XtCreateManagedWidget(name, xmLabelGadgetClass, parent, extra, numExtra);
  XtVaSetValues(l, XmNalignment, XmALIGNMENT_END, XmNmarginTop, 8, nullptr);
  return l;
}

Widget textField(Widget parent, const char *name) {
  return XtVaCreateManagedWidget(name, xmTextFieldWidgetClass, parent, nullptr);
}

// A vertical one-column row-column of the proxy and SOCKS rows.
Widget column(Widget parent, const char *name) {
  // The top attachment is a constraint for the parent form and only a placeholder: buildWidget
  // ties the four columns to the separator once they exist.
  return XtVaCreateManagedWidget(name, xmRowColumnWidgetClass, parent, XmNorientation, XmVERTICAL, XmNnumColumns, 1,
                                 XmNspacing, 0, XmNmarginHeight, 5, XmNmarginWidth, 0, XmNtopAttachment, XmATTACH_NONE,
                                 nullptr);
}

// The field's text (empty when it cannot be read).
SbString fieldText(Widget field) {
  // Motif returns an allocated copy that the caller must free. XtFree accepts NULL, so a failed
  // read needs no branch of its own.
  char *text = XmTextFieldGetString(field);
  SbString s(text != nullptr ? text : "");
  XtFree(text);
  return s;
}

void setField(Widget field, const char *text) { XmTextFieldSetString(field, const_cast<char *>(text)); }

// Without a host the port is left blank too, even if one is stored. On OK that blank reads back
// through portFromText as 0, which then replaces the stored port.
void setHostAndPort(Widget hostField, Widget portField, const SbString &host, int port) {
  if (host.getLength() == 0) {
    setField(hostField, "");
    setField(portField, "");
    return;
  }
  char buf[16];
  snprintf(buf, sizeof buf, "%d", port);
  setField(hostField, host.getString());
  setField(portField, buf);
}

}  // namespace

// prefs is kept as a plain pointer and not owned: it must outlive the dialog, since show and the
// button callbacks read it and OK writes through it.
PreferencesDialog::PreferencesDialog(Preferences *prefs, Widget parent, const char *name)
    : SoXtComponent(parent, name, TRUE), preferences(prefs) {
  setBaseWidget(buildWidget());
}

PreferencesDialog::~PreferencesDialog() = default;

// Creates the dialog under the application's top-level widget, not under the constructor's parent,
// and keeps the text fields in members for later reads and writes. The dialog is left unmanaged,
// so nothing appears until show.
Widget PreferencesDialog::buildWidget() {
  Widget top = SoXt::getTopLevelWidget();
  XmString title = XmStringCreateLocalized(const_cast<char *>("Glimmora Preferences"));
  XmString ok = XmStringCreateLocalized(const_cast<char *>("OK"));
  XmString cancel = XmStringCreateLocalized(const_cast<char *>("Cancel"));
  XmString defaults = XmStringCreateLocalized(const_cast<char *>("Defaults"));
  Colormap colormap = DefaultColormapOfScreen(XtScreen(top));
  // The eight resources below fill this array exactly; a ninth needs a larger one. n is
  // incremented in separate statements because XtSetArg is a macro that may evaluate its first
  // argument twice.
  Arg args[8];
  Cardinal n = 0;
  XtSetArg(args[n], XmNdialogTitle, title);
  n++;
  XtSetArg(args[n], XmNokLabelString, ok);
  n++;
  XtSetArg(args[n], XmNcancelLabelString, cancel);
  n++;
  // The template's Help button serves as Defaults: it is relabelled here and its callback below is
  // defaultsButtonCB.
  XtSetArg(args[n], XmNhelpLabelString, defaults);
  n++;
  XtSetArg(args[n], XmNwidth, 500);
  n++;
  // Motif would otherwise close the dialog by itself on OK or Cancel; here the callbacks decide,
  // by calling hide.
  XtSetArg(args[n], XmNautoUnmanage, False);
  n++;
  XtSetArg(args[n], XmNinitialFocus, nullptr);
  n++;
  XtSetArg(args[n], XmNcolormap, colormap);
  n++;
  dialog = XmCreateTemplateDialog(top, const_cast<char *>("Prefs"), args, n);
  // The dialog holds its own copies by now. Freeing the strings before the creation call would
  // leave args pointing at freed memory.
  XmStringFree(title);
  XmStringFree(ok);
  XmStringFree(cancel);
  XmStringFree(defaults);
  // The callbacks are static, so this travels as client data and is cast back there.
  XtAddCallback(dialog, XmNokCallback, okButtonCB, this);
  XtAddCallback(dialog, XmNcancelCallback, cancelButtonCB, this);
  XtAddCallback(dialog, XmNhelpCallback, defaultsButtonCB, this);

  Widget form = XtVaCreateManagedWidget("", xmFormWidgetClass, dialog, nullptr);
  Widget homeLabel = label(form, "Home Scene: ");
  XtVaSetValues(homeLabel, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, nullptr);
  homeDocText = textField(form, "homeDocument");
  XtVaSetValues(homeDocText, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget,
                homeLabel, XmNrightAttachment, XmATTACH_FORM, nullptr);

  Widget tmpLabel = label(form, "Temporary Directory: ");
  XtVaSetValues(tmpLabel, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, homeDocText, XmNleftAttachment,
                XmATTACH_FORM, nullptr);
  tmpDirText = textField(form, "tmpDir");
  XtVaSetValues(tmpDirText, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, homeDocText, XmNleftAttachment,
                XmATTACH_WIDGET, XmNleftWidget, tmpLabel, XmNrightAttachment, XmATTACH_FORM, nullptr);

  Widget sep1 = XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET,
                                        XmNtopWidget, tmpDirText, XmNtopOffset, 10, XmNleftAttachment, XmATTACH_FORM,
                                        XmNrightAttachment, XmATTACH_FORM, nullptr);

  // Proxy and SOCKS rows are built as four parallel columns, which line up only because each one
  // adds its proxy entry first and its SOCKS entry second.
  Widget labels = column(form, "labels");
  label(labels, "HTTP Proxy: ");
  label(labels, "SOCKS Host: ");
  Widget hosts = column(form, "hosts");
  proxyHostText = textField(hosts, "proxyHost");
  socksHostText = textField(hosts, "socksHost");
  Widget portLabels = column(form, "portLabels");
  label(portLabels, "Port: ");
  label(portLabels, "Port: ");
  Widget ports = column(form, "ports");
  proxyPortText = textField(ports, "proxyPort");
  socksPortText = textField(ports, "socksPort");
  // Five columns hold the longest valid port, 65535.
  XtVaSetValues(proxyPortText, XmNcolumns, 5, nullptr);
  XtVaSetValues(socksPortText, XmNcolumns, 5, nullptr);

  // Sideways attachments wait until all four columns exist, because hosts refers to portLabels,
  // which is created after it.
  for (Widget c : {labels, hosts, portLabels, ports})
    XtVaSetValues(c, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, sep1, nullptr);
  XtVaSetValues(labels, XmNleftAttachment, XmATTACH_FORM, nullptr);
  XtVaSetValues(ports, XmNrightAttachment, XmATTACH_FORM, nullptr);
  XtVaSetValues(portLabels, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, ports, nullptr);
  // Attached on both sides, hosts takes the width left between the labels and the port columns, so
  // it is the part that stretches with the dialog.
  XtVaSetValues(hosts, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, labels, XmNrightAttachment, XmATTACH_WIDGET,
                XmNrightWidget, portLabels, nullptr);

  XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                          labels, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
  return dialog;
}

// Refilling on each show is what discards cancelled edits, since hide leaves the typed text in the
// fields.
void PreferencesDialog::show() {
  updateTextFields(*preferences);
  XtManageChild(dialog);
}

void PreferencesDialog::hide() { XtUnmanageChild(dialog); }

// Takes the object to display as an argument so that Defaults can show a temporary one; it changes
// the widgets only.
void PreferencesDialog::updateTextFields(const Preferences &prefs) {
  // The home scene that Home opens: the program's own home world where
  // the default one named is not there.
  setField(homeDocText, prefs.homeURL().getString());
  setField(tmpDirText, prefs.tmpDir.getString());
  setHostAndPort(proxyHostText, proxyPortText, prefs.httpProxy, prefs.httpProxyPort);
  setHostAndPort(socksHostText, socksPortText, prefs.socksServer, prefs.socksServerPort);
}

int PreferencesDialog::portFromText(const char *text) {
  if (text == nullptr) return 0;
  // Leading digits as atoi reads them; letters give 0, and so does a
  // number no port can have.
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a stale value would turn a
  // valid port into 0.
  errno = 0;
  const long value = strtol(text, &end, 10);
  // For example "8080" and "8080x" both give 8080, while "70000", "-1" and an empty text give 0.
  if (errno != 0 || value < 0 || value > 65535) return 0;
  return static_cast<int>(value);
}

void PreferencesDialog::updatePreferences(Preferences &prefs) {
  // A home scene left as shown keeps the name the settings had for it.
  const SbString home = fieldText(homeDocText);
  // The field was filled from homeURL(), which can differ from homeDocument; assigning it
  // unconditionally would store the substitute as if the user had chosen it.
  if (home != prefs.homeURL()) prefs.homeDocument = home;
  prefs.tmpDir = fieldText(tmpDirText);
  prefs.httpProxy = fieldText(proxyHostText);
  prefs.socksServer = fieldText(socksHostText);
  prefs.httpProxyPort = portFromText(fieldText(proxyPortText).getString());
  prefs.socksServerPort = portFromText(fieldText(socksPortText).getString());
  // Saving comes last so that the file receives all the values read above.
  prefs.savePreferences();
}

void PreferencesDialog::okButtonCB(Widget, XtPointer data, XtPointer) {
  PreferencesDialog *d = static_cast<PreferencesDialog *>(data);
  // This must be compared before updatePreferences copies the field into socksServer; afterwards
  // the two would be equal and the warning would not appear.
  const bool socksChanged = !(fieldText(d->socksHostText) == d->preferences->socksServer);
  d->updatePreferences(*d->preferences);
  d->hide();
  if (socksChanged)
    SoXt::createSimpleErrorDialog(SoXt::getTopLevelWidget(), "Warning",
                                  "You have changed the SOCKS Host. This change will not take affect until you "
                                  "restart glimmora.");
}

// Closing is enough here, because edits live only in the widgets until OK reads them.
void PreferencesDialog::cancelButtonCB(Widget, XtPointer data, XtPointer) {
  static_cast<PreferencesDialog *>(data)->hide();
}

void PreferencesDialog::defaultsButtonCB(Widget, XtPointer data, XtPointer) {
  PreferencesDialog *d = static_cast<PreferencesDialog *>(data);
  // The defaults go into a scratch object, so the edited preferences stay as they are until OK.
  // Pressing Cancel afterwards loses nothing: the next show fills the fields from the edited
  // object again.
  Preferences fresh;
  fresh.fileName = d->preferences->fileName;
  fresh.defaultPreferences();
  d->updateTextFields(fresh);
}
