// Vok: loading the accessibility bridge, libVokA11y, as the first Vok
// widget of the process is realized, when the desktop may ask for
// accessibility.
//
// The decision is the one GTK and Qt make, taken from what costs nothing:
// off with NO_AT_BRIDGE=1 or VOK_ACCESSIBILITY=0; on with
// VOK_ACCESSIBILITY=1, with an accessibility bus named in
// AT_SPI_BUS_ADDRESS or on the root window (its AT_SPI_BUS property, read
// only when no variable decided), or with a session bus in
// DBUS_SESSION_BUS_ADDRESS, on which the bridge itself asks whether a
// screen reader runs and stays dormant until one does.  Nothing here
// speaks D-Bus, blocks or starts a process.  The bridge is looked for in
// libVok's own directory first, then by its SONAME; a bridge that is
// missing, fails to load or lacks its entry point is silently no bridge.
// The decision is taken once per process; the bridge's entry point,
// VokA11yInitialize, is called once for each application context whose
// first Vok widget is realized.

#include "ComboBoxI.h"
#include "ObserverI.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace vok {
namespace {

constexpr char kBridge[] = "libVokA11y.so.1";
constexpr char kEntry[] = "VokA11yInitialize";

using Initializer = void (*)(XtAppContext);

enum class Decision { Undecided, Off, On };
Decision decision = Decision::Undecided; // under the process lock
Initializer initializer = nullptr;       // set with Decision::On

bool Equals(const char *name, const char *value) {
    const char *set = std::getenv(name);
    return set != nullptr && std::strcmp(set, value) == 0;
}

bool NonEmpty(const char *name) {
    const char *set = std::getenv(name);
    return set != nullptr && *set != '\0';
}

// Whether the root window names an accessibility bus.  An atom that does
// not exist names no property.
bool RootNamesBus(Display *dpy) {
    const Atom property = XInternAtom(dpy, "AT_SPI_BUS", True);
    if (property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), property, 0, 0, False, AnyPropertyType,
                           &type, &format, &items, &after, &data) != Success)
        return false;
    if (data != nullptr)
        XFree(data);
    return type != None;
}

bool Wanted(Display *dpy) {
    if (Equals("NO_AT_BRIDGE", "1") || Equals("VOK_ACCESSIBILITY", "0"))
        return false;
    if (Equals("VOK_ACCESSIBILITY", "1") || NonEmpty("AT_SPI_BUS_ADDRESS") ||
        NonEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    return RootNamesBus(dpy);
}

void *Open(const char *path) {
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        dlerror(); // no message left behind for the application's dlerror
    return handle;
}

// The bridge beside this library (the path it was loaded from), else the
// one the dynamic linker finds by its SONAME.
void *OpenBridge() {
    Dl_info info{};
    if (dladdr(static_cast<const void *>(kBridge), &info) != 0 && info.dli_fname != nullptr) {
        std::string path = info.dli_fname;
        if (const auto slash = path.rfind('/'); slash != std::string::npos) {
            path.resize(slash + 1);
            path += kBridge;
            if (void *handle = Open(path.c_str()))
                return handle;
        }
    }
    return Open(kBridge);
}

Decision Decide(Display *dpy) {
    if (!Wanted(dpy))
        return Decision::Off;
    void *bridge = OpenBridge();
    if (bridge == nullptr)
        return Decision::Off;
    void *entry = dlsym(bridge, kEntry);
    if (entry == nullptr) {
        dlerror();
        dlclose(bridge);
        return Decision::Off;
    }
    initializer = reinterpret_cast<Initializer>(entry);
    return Decision::On; // the bridge stays loaded for good
}

} // namespace

void LoadBridge(Widget w) {
    const XtAppContext app = XtWidgetToApplicationContext(w);
    Initializer call = nullptr;
    {
        ProcessLock process;
        if (decision == Decision::Undecided)
            decision = Decide(XtDisplay(w));
        if (decision == Decision::On && FirstInContext(w, OncePerContext::Bridge))
            call = initializer;
    }
    if (call != nullptr)
        call(app);
}

} // namespace vok
