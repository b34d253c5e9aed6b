// A C++ program built against the installed packages the way a user builds
// one (`c++ consumer.cpp $(pkg-config --cflags --libs vok)`): it uses each of
// the three parts of libVok through the public headers, and the widget
// writers' header of the combo box as a subclass would.  Needs $DISPLAY.
#include <Vok/Canvus.h>
#include <Vok/ComboBox.h>
#include <Vok/ComboBoxP.h>
#include <Vok/TimerQueue.h>

#include <Xm/DrawingA.h>
#include <X11/Shell.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int failures = 0;

void Check(bool ok, const std::string &what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok)
        ++failures;
}

void NoTimeOut(XtPointer, XtIntervalId *) {}

} // namespace

int main(int argc, char **argv) {
    XtAppContext app;
    Widget shell = XtOpenApplication(&app, "PackageConsumer", nullptr, 0, &argc, argv, nullptr,
                                     applicationShellWidgetClass, nullptr, 0);

    Widget combo = VokCreateComboBox(shell, const_cast<char *>("combo"), nullptr, 0);
    Check(combo && XtClass(combo) == vokComboBoxWidgetClass, "VokCreateComboBox makes a Vok combo box");
    const char *texts[] = {"alpha", "beta", "gamma"};
    for (const char *text : texts) {
        XmString item = XmStringCreateLocalized(const_cast<char *>(text));
        VokComboBoxAddItem(combo, item, 0);
        XmStringFree(item);
    }
    VokComboBoxSelectPos(combo, 2, False);
    char *shown = VokComboBoxGetString(combo);
    Check(shown && std::strcmp(shown, "beta") == 0,
          std::string("the second item selected shows \"beta\" (shows \"") + (shown ? shown : "") +
              "\")");
    XtFree(shown);
    Check(VokComboBoxGetSelectedPos(combo) == 2, "VokComboBoxGetSelectedPos is 2");

    // A subclass lays its part out after the combo box's record.
    Check(vokComboBoxClassRec.core_class.widget_size == sizeof(VokComboBoxRec),
          "the class's widget size is sizeof(VokComboBoxRec) of <Vok/ComboBoxP.h>");

    Widget area = XtCreateWidget("area", canvusWidgetClass, shell, nullptr, 0);
    Check(area && XtIsSubclass(area, xmDrawingAreaWidgetClass), "a Canvus is an XmDrawingArea");

    // An application context of its own, where Motif keeps no timers.
    XtAppContext quiet = XtCreateApplicationContext();
    long seconds = 0, microseconds = 0;
    Check(!AppGetNextTimeOut2(quiet, &seconds, &microseconds), "no timer pending at first");
    XtAppAddTimeOut(quiet, 60000, NoTimeOut, nullptr);
    bool pending = AppGetNextTimeOut2(quiet, &seconds, &microseconds);
    long left = seconds * 1000000 + microseconds;
    Check(pending && left > 50000000L && left <= 60000000L,
          "a timer of a minute lies " + std::to_string(left) + " microseconds ahead");
    XtDestroyApplicationContext(quiet);

    Display *dpy = XtDisplay(shell);
    XtDestroyWidget(shell);
    XtCloseDisplay(dpy);
    XtDestroyApplicationContext(app);
    std::printf("%s\n", failures == 0 ? "PASS" : "FAIL");
    return failures == 0 ? 0 : 1;
}
