// libVokA11y: the D-Bus interfaces of the accessible objects.  Each is a
// fallback vtable under /org/a11y/atspi/accessible whose find procedure
// names the object of a path, so that objects need no registration of
// their own and a path of a destroyed widget answers an error.

#include "Bridge.h"

#include <Vok/ComboBox.h>

#include <Xm/List.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwctype>

namespace vok::a11y {

namespace {

// These names serve both GetInterfaces, which lists them to the client, and the table in
// RegisterInterfaces. An interface added to one place needs adding to the other with the same
// predicate, or a client is told of an interface that does not answer.
constexpr const char *kAccessible = "org.a11y.atspi.Accessible";
constexpr const char *kApplication = "org.a11y.atspi.Application";
constexpr const char *kComponent = "org.a11y.atspi.Component";
constexpr const char *kText = "org.a11y.atspi.Text";
constexpr const char *kSelection = "org.a11y.atspi.Selection";
constexpr const char *kAction = "org.a11y.atspi.Action";

// Written by a client through SetId and handed back by GetId; nothing else here uses it. It reads
// 0 until it is written.
int application_id = 0;

// The userdata of a handler is the pointer that Find stored in *found: the vtable entries have
// offset 0, so sd-bus passes it on unchanged. Find has looked it up for this very call, which is
// why the handlers do not test it for null.
Node *Self(void *userdata) { return static_cast<Node *>(userdata); }

// This predicate and the three below decide which kinds of object carry an interface. Find uses
// them to refuse calls and GetInterfaces to list names, so both change together. The handlers rely
// on them too: those of Text, for example, take o->widget to be a combo box without a test.
bool HasComponent(Node *o) { return o->kind != Kind::Application; }
bool HasText(Node *o) { return o->kind == Kind::ComboBox; }
bool HasSelection(Node *o) { return o->kind == Kind::ComboBox || o->kind == Kind::List; }
bool HasAction(Node *o) { return o->kind == Kind::ComboBox; }

// Called by sd-bus for each path under the prefix: 1 with *found set means that the object has
// this interface, 0 that it has not. An exception counts as 0, so the client gets sd-bus's own
// error for an unknown object. The predicate is a template argument because sd-bus takes a plain
// function pointer.
template <bool (*Has)(Node *)>
int Find(sd_bus *, const char *path, const char *, void *, void **found, sd_bus_error *) {
    return Guard("find", 0, [&] {
        Node *o = ByPath(path);
        if (!o || !Has(o))
            return 0;
        *found = o;
        return 1;
    });
}

bool Everyone(Node *) { return true; }
bool IsApplication(Node *o) { return o->kind == Kind::Application; }

// Appends the (bus name, path) pair by which AT-SPI names an object. A null object is given an
// empty bus name and the path that PathOf has for null, so callers may pass a lookup's result
// without a test.
int AppendRef(sd_bus_message *reply, Node *o) {
    std::string path = PathOf(o);
    return sd_bus_message_append(reply, "(so)", o ? UniqueName().c_str() : "", path.c_str());
}

// Each step runs if the one before it succeeded, and the first error is returned. The message is
// released on every way out: sending takes a reference of its own, and releasing a null message
// does nothing. The other handlers that build a reply by hand follow the same pattern.
int ReplyRef(sd_bus_message *m, Node *o) {
    sd_bus_message *reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0)
        r = AppendRef(reply, o);
    if (r >= 0)
        r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

// Answers the call with an error, so the caller must return its result and send no other reply.
// The value is a long long so that both signed offsets and unsigned types print unchanged.
int InvalidArgs(sd_bus_message *m, const char *what, long long value) {
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "%s %lld out of range", what,
                                      value);
}

// AT-SPI's enumerations: coordinates of the screen, the window, the parent;
// the places ScrollTo scrolls to; the clipping of GetBoundedRanges; the
// locale categories.
constexpr std::uint32_t kCoordTypes = 3, kScrollTypes = 7, kClipTypes = 4, kLocaleTypes = 6;

// What a client asks a widget to do runs as the widget's input does:
// inside XtDispatchEvent, here of a ClientMessage handed to Xt for the
// widget's window (it never goes through the server).  A widget that the
// application destroys in one of the callbacks this calls is then
// destroyed once the request is done, as after a click, and not under the
// widget's own code still running.  Nothing may touch the widget after.
struct Request {
    Atom type = None;
    void (*run)(void *) = nullptr;
    // Points at the body on the stack of AsInput, which is sound because the event is dispatched
    // before AsInput returns.
    void *body = nullptr;
};
// The request now being dispatched, or null. It points into a running AsInput call, so it must not
// be left set once that call returns.
Request *current_request = nullptr;

// Runs for every unmaskable event on the widget's window, so it first makes sure that a request is
// waiting and that the message has its type; a ClientMessage from elsewhere is left alone.
void RunRequest(Widget, XtPointer, XEvent *event, Boolean *) {
    Request *r = current_request;
    if (!r || event->type != ClientMessage || event->xclient.message_type != r->type)
        return;
    // Cleared before the body runs. This tells AsInput that the request was delivered, and a
    // second call of the handler for the same event finds nothing to run again.
    current_request = nullptr;
    Guard("request", 0, [&] {
        r->run(r->body);
        return 0;
    });
}

// Runs the body once, before returning, either inside Xt's dispatch or directly. Callers may
// therefore let it capture locals by reference and read a result afterwards, as GrabFocus does
// with its flag. The body can call the application's callbacks, so take what is needed from the
// widget before this call.
template <typename Body>
void AsInput(Widget w, Body body) {
    // Without a window there is nothing to address the message to, so the body is called directly.
    if (!XtIsRealized(w)) {
        body();
        return;
    }
    Display *dpy = XtDisplay(w);
    Request request;
    request.type = XInternAtom(dpy, "_VOK_ACCESSIBILITY_REQUEST", False);
    // Turns the typed body into a plain function and an untyped pointer, since Request and the Xt
    // handler cannot be templates; the lambda casts back to the same Body type.
    request.run = [](void *b) { (*static_cast<Body *>(b))(); };
    request.body = &body;
    // (Added once: Xt merges a handler added again with the same data.)
    XtAddEventHandler(w, NoEventMask, True, RunRequest, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.display = dpy;
    event.xclient.window = XtWindow(w);
    event.xclient.message_type = request.type;
    event.xclient.format = 32;
    // A body may itself lead to another request. The inner call saves what it finds here and puts
    // it back, so that the outer call's test below still sees its own state.
    Request *outer = current_request;
    current_request = &request;
    XtDispatchEvent(&event);
    // RunRequest clears current_request before it runs the body, so a pointer that is still ours
    // means the handler was not reached. The body is then run directly, and the request is not
    // lost.
    const bool undelivered = current_request == &request; // a dispatcher of the program's
    current_request = outer;
    if (undelivered)
        body();
}

// A handler's body through Guard: an exception becomes a D-Bus error.
template <typename Body>
int Handle(sd_bus_message *m, Body &&body) {
    int r = Guard("method", -EIO, std::forward<Body>(body));
    if (r == -EIO)
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_FAILED, "internal error");
    return r;
}

// ----------------------------------------------------------- Accessible

int GetName(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
            void *userdata, sd_bus_error *) {
    return Guard("Name", -EIO, [&] {
        return sd_bus_message_append(reply, "s", Name(Self(userdata)).c_str());
    });
}

int GetDescription(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
                   void *userdata, sd_bus_error *) {
    return Guard("Description", -EIO, [&] {
        return sd_bus_message_append(reply, "s", Description(Self(userdata)).c_str());
    });
}

int GetParent(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
              void *userdata, sd_bus_error *) {
    return Guard("Parent", -EIO, [&] {
        Node *o = Self(userdata);
        // The application's parent is the registry's desktop, which lives under another bus name.
        // AppendRef would put this connection's own name on it, so the pair is written out.
        if (o->kind == Kind::Application)
            return sd_bus_message_append(reply, "(so)", DesktopName().c_str(),
                                         DesktopPath().c_str());
        return AppendRef(reply, Parent(o));
    });
}

int GetChildCount(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
                  void *userdata, sd_bus_error *) {
    return Guard("ChildCount", -EIO, [&] {
        return sd_bus_message_append(reply, "i", ChildCount(Self(userdata)));
    });
}

// With a null second argument setlocale asks for the locale and changes nothing. "C" and "POSIX"
// name no language, so they are given as an empty string.
std::string LocaleName() {
    const char *locale = std::setlocale(LC_MESSAGES, nullptr);
    std::string name = locale ? locale : "";
    if (name == "C" || name == "POSIX")
        return {};
    return LocaleToUtf8(name.c_str());
}

int GetLocale(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
              void *, sd_bus_error *) {
    return Guard("Locale", -EIO,
                 [&] { return sd_bus_message_append(reply, "s", LocaleName().c_str()); });
}

// Lists and items have no widget of their own: their nodes carry the combo box's. A suffix keeps
// the ids apart: for a box named "colors" the list is "colors.list" and the item at position 3 is
// "colors.3". An object without a widget gets an empty id.
int GetAccessibleId(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
                    void *userdata, sd_bus_error *) {
    return Guard("AccessibleId", -EIO, [&] {
        Node *o = Self(userdata);
        std::string id;
        if (o->kind == Kind::Item)
            id = std::string(XtName(o->widget)) + "." + Decimal(o->position);
        else if (o->kind == Kind::List)
            id = std::string(XtName(o->widget)) + ".list";
        else if (o->widget)
            id = LocaleToUtf8(XtName(o->widget));
        return sd_bus_message_append(reply, "s", id.c_str());
    });
}

// ChildAt's null for an index it cannot serve becomes an error, and not a null reference, so that
// a client can tell a wrong index from an answer.
int GetChildAtIndex(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0;
        if (int r = sd_bus_message_read(m, "i", &index); r < 0)
            return r;
        Node *child = ChildAt(Self(userdata), index);
        if (!child)
            return InvalidArgs(m, "child index", index);
        return ReplyRef(m, child);
    });
}

// The children are gathered before the reply is begun. If an append fails, the loop runs on
// without writing and the error reaches the return.
int GetChildren(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        std::vector<Node *> children = Children(Self(userdata));
        sd_bus_message *reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        if (r >= 0)
            r = sd_bus_message_open_container(reply, 'a', "(so)");
        for (Node *child : children)
            if (r >= 0)
                r = AppendRef(reply, child);
        if (r >= 0)
            r = sd_bus_message_close_container(reply);
        if (r >= 0)
            r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    });
}

int GetIndexInParent(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        return sd_bus_reply_method_return(m, "i", IndexInParent(Self(userdata)));
    });
}

// Answers an array of relations, each a type with an array of targets. Every relation here has a
// single target, so a label that names two combo boxes gives two entries of type 1, not one entry
// with two targets.
int GetRelationSet(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        Node *o = Self(userdata);
        // labelled-by (2) from a combo box to its tied label; label-for (1)
        // back from the label to every combo box it names.
        std::vector<std::pair<std::uint32_t, Node *>> relations;
        if (o->kind == Kind::ComboBox) {
            if (Widget label = AccessibleLabel(o->widget))
                if (Node *l = ForWidget(label))
                    relations.emplace_back(2, l);
        } else if (o->kind == Kind::Label) {
            Node *frame = Parent(o);
            // The label holds no list of the boxes it names, so the combo boxes beside it in the
            // frame are asked for their label. This uses the same AccessibleLabel as the other
            // direction, so the two relations agree.
            for (Node *sibling : Children(frame))
                if (sibling->kind == Kind::ComboBox && AccessibleLabel(sibling->widget) == o->widget)
                    relations.emplace_back(1, sibling);
        }
        // The containers are nested and must be closed in the reverse order: the target array,
        // then the struct, and after the loop the outer array.
        sd_bus_message *reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        if (r >= 0)
            r = sd_bus_message_open_container(reply, 'a', "(ua(so))");
        for (auto &[type, target] : relations) {
            if (r >= 0)
                r = sd_bus_message_open_container(reply, 'r', "ua(so)");
            if (r >= 0)
                r = sd_bus_message_append(reply, "u", type);
            if (r >= 0)
                r = sd_bus_message_open_container(reply, 'a', "(so)");
            if (r >= 0)
                r = AppendRef(reply, target);
            if (r >= 0)
                r = sd_bus_message_close_container(reply);
            if (r >= 0)
                r = sd_bus_message_close_container(reply);
        }
        if (r >= 0)
            r = sd_bus_message_close_container(reply);
        if (r >= 0)
            r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    });
}

int GetRole(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] { return sd_bus_reply_method_return(m, "u", Role(Self(userdata))); });
}

// Also serves GetLocalizedRoleName, so the localized name is the same untranslated text.
int GetRoleName(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        return sd_bus_reply_method_return(m, "s", RoleName(Role(Self(userdata))));
    });
}

// AT-SPI's state set goes over the bus as two 32-bit words. In the append call the 2 is the
// array's length, which sd-bus expects ahead of the elements.
int GetState(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        std::uint32_t bits[2];
        States(Self(userdata), bits);
        sd_bus_message *reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        if (r >= 0)
            r = sd_bus_message_append(reply, "au", 2, bits[0], bits[1]);
        if (r >= 0)
            r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    });
}

// The same single pair for each object; the 1 is the number of dictionary entries that follow.
int GetAttributes(sd_bus_message *m, void *, sd_bus_error *) {
    return Handle(m, [&] {
        return sd_bus_reply_method_return(m, "a{ss}", 1, "toolkit", "Vok");
    });
}

int GetApplication(sd_bus_message *m, void *, sd_bus_error *) {
    return Handle(m, [&] { return ReplyRef(m, Application()); });
}

// Every object has Accessible, so it is in the list from the start; the others are added by the
// predicates that Find applies to the same interfaces.
int GetInterfaces(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        Node *o = Self(userdata);
        std::vector<const char *> names{kAccessible};
        if (IsApplication(o))
            names.push_back(kApplication);
        if (HasComponent(o))
            names.push_back(kComponent);
        if (HasText(o))
            names.push_back(kText);
        if (HasSelection(o))
            names.push_back(kSelection);
        if (HasAction(o))
            names.push_back(kAction);
        sd_bus_message *reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        if (r >= 0)
            r = sd_bus_message_open_container(reply, 'a', "s");
        for (const char *name : names)
            if (r >= 0)
                r = sd_bus_message_append(reply, "s", name);
        if (r >= 0)
            r = sd_bus_message_close_container(reply);
        if (r >= 0)
            r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    });
}

// The signature strings are what sd-bus checks calls and replies against, so they must match what
// each handler reads and appends. The properties carry no flag for change signals; clients learn
// of changes through the AT-SPI events instead.
const sd_bus_vtable kAccessibleVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Name", "s", GetName, 0, 0),
    SD_BUS_PROPERTY("Description", "s", GetDescription, 0, 0),
    SD_BUS_PROPERTY("Parent", "(so)", GetParent, 0, 0),
    SD_BUS_PROPERTY("ChildCount", "i", GetChildCount, 0, 0),
    SD_BUS_PROPERTY("Locale", "s", GetLocale, 0, 0),
    SD_BUS_PROPERTY("AccessibleId", "s", GetAccessibleId, 0, 0),
    SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", GetChildAtIndex, 0),
    SD_BUS_METHOD("GetChildren", "", "a(so)", GetChildren, 0),
    SD_BUS_METHOD("GetIndexInParent", "", "i", GetIndexInParent, 0),
    SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", GetRelationSet, 0),
    SD_BUS_METHOD("GetRole", "", "u", GetRole, 0),
    SD_BUS_METHOD("GetRoleName", "", "s", GetRoleName, 0),
    SD_BUS_METHOD("GetLocalizedRoleName", "", "s", GetRoleName, 0),
    SD_BUS_METHOD("GetState", "", "au", GetState, 0),
    SD_BUS_METHOD("GetAttributes", "", "a{ss}", GetAttributes, 0),
    SD_BUS_METHOD("GetApplication", "", "(so)", GetApplication, 0),
    SD_BUS_METHOD("GetInterfaces", "", "as", GetInterfaces, 0),
    SD_BUS_VTABLE_END,
};

// ---------------------------------------------------------- Application

int GetToolkitName(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
                   void *, sd_bus_error *) {
    return sd_bus_message_append(reply, "s", "Vok");
}

// The three numbers come from Vok's header, so this is the version the bridge was compiled with.
// snprintf cuts at the buffer's 32 bytes instead of writing past it.
int GetVersion(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
               void *, sd_bus_error *) {
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d.%d", VOK_VERSION_MAJOR, VOK_VERSION_MINOR,
                  VOK_VERSION_PATCH);
    return sd_bus_message_append(reply, "s", version);
}

int GetAtspiVersion(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
                    void *, sd_bus_error *) {
    return sd_bus_message_append(reply, "s", "2.1");
}

int GetId(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply, void *,
          sd_bus_error *) {
    return sd_bus_message_append(reply, "i", application_id);
}

// Reads the new value straight into application_id; a negative result tells sd-bus that the write
// failed.
int SetId(sd_bus *, const char *, const char *, const char *, sd_bus_message *value, void *,
          sd_bus_error *) {
    return sd_bus_message_read(value, "i", &application_id);
}

// The category is checked for range but does not change the answer: each valid one gets the locale
// of LC_MESSAGES.
int ApplicationGetLocale(sd_bus_message *m, void *, sd_bus_error *) {
    return Handle(m, [&] {
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "u", &type); r < 0)
            return r;
        if (type >= kLocaleTypes)
            return InvalidArgs(m, "locale type", type);
        return sd_bus_reply_method_return(m, "s", LocaleName().c_str());
    });
}

int GetApplicationBusAddress(sd_bus_message *m, void *, sd_bus_error *) {
    // No private connection: clients talk to the application on the bus.
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_NOT_SUPPORTED,
                                      "no application bus of its own");
}

// The properties marked constant tell clients that they may keep the value. Id is not among them,
// since it can be written.
const sd_bus_vtable kApplicationVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ToolkitName", "s", GetToolkitName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Version", "s", GetVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AtspiVersion", "s", GetAtspiVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_WRITABLE_PROPERTY("Id", "i", GetId, SetId, 0, 0),
    SD_BUS_METHOD("GetLocale", "u", "s", ApplicationGetLocale, 0),
    SD_BUS_METHOD("GetApplicationBusAddress", "", "s", GetApplicationBusAddress, 0),
    SD_BUS_VTABLE_END,
};

// ------------------------------------------------------------ Component


bool Inside(const Box &b, int x, int y) {
    return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}

// The point in screen coordinates.
void ToScreen(Node *o, std::uint32_t type, int *x, int *y) {
    if (type == 0)
        return;
    Box origin = Extents(o, 0), local = Extents(o, type);
    *x += origin.x - local.x;
    *y += origin.y - local.y;
}

// The comparison is made in screen coordinates, so that the point and the box are in the same
// system whatever type the client used.
int Contains(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int x = 0, y = 0;
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "iiu", &x, &y, &type); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        Node *o = Self(userdata);
        ToScreen(o, type, &x, &y);
        return sd_bus_reply_method_return(m, "b", Inside(Extents(o, 0), x, y));
    });
}

// Finds the direct child under the point and goes no deeper; a client asks the child in turn. A
// point over no child, or any point asked of an item, is answered with a null reference and not
// with an error.
int GetAccessibleAtPoint(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int x = 0, y = 0;
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "iiu", &x, &y, &type); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        Node *o = Self(userdata);
        ToScreen(o, type, &x, &y);
        Node *found = nullptr;
        // A list may hold very many items, so Motif is asked which row lies at this height, and
        // one item is looked up instead of the box of each being tested.
        if (o->kind == Kind::List) {
            Widget list = VokComboBoxGetListWidget(o->widget);
            int lx = 0, ly = 0;
            Box box = Extents(o, 0);
            if (list && Inside(box, x, y)) {
                Position px = 0, py = 0;
                Window child;
                // XmListYToPos takes a height within the list's window, while the point is on the
                // screen, so X translates it from the root window first.
                XTranslateCoordinates(XtDisplay(list), RootWindowOfScreen(XtScreen(list)),
                                      XtWindow(list), x, y, &lx, &ly, &child);
                px = Position(lx);
                py = Position(ly);
                int pos = XmListYToPos(list, py);
                (void)px;
                // Motif counts rows from 1 and answers 0 where there is none; ItemAt counts from
                // 0.
                if (pos > 0)
                    found = ItemAt(o, pos - 1);
            }
        } else if (o->kind != Kind::Item) {
            // The first child in the order of Children wins if boxes overlap.
            for (Node *child : Children(o))
                if (Inside(Extents(child, 0), x, y)) {
                    found = child;
                    break;
                }
        }
        return ReplyRef(m, found);
    });
}

// The box is returned as one struct, "(iiii)", unlike the extents of the Text interface, which are
// four separate values.
int GetExtents(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "u", &type); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        Box b = Extents(Self(userdata), type);
        return sd_bus_reply_method_return(m, "(iiii)", b.x, b.y, b.width, b.height);
    });
}

int GetPosition(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "u", &type); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        Box b = Extents(Self(userdata), type);
        return sd_bus_reply_method_return(m, "ii", b.x, b.y);
    });
}

// The size is the same in each coordinate system, so the screen's is used.
int GetSize(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        Box b = Extents(Self(userdata), 0);
        return sd_bus_reply_method_return(m, "ii", b.width, b.height);
    });
}

int GetLayer(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        Node *o = Self(userdata);
        // window (7) for frames; popup (5) for the drop-down list; widget (3)
        std::uint32_t layer = 3;
        if (o->kind == Kind::Frame)
            layer = 7;
        else if ((o->kind == Kind::List || o->kind == Kind::Item) && !StaticList(o->widget))
            layer = 5;
        return sd_bus_reply_method_return(m, "u", layer);
    });
}

// The signature "n" is a 16-bit integer, which is what the cast stands for.
int GetMDIZOrder(sd_bus_message *m, void *, sd_bus_error *) {
    return sd_bus_reply_method_return(m, "n", std::int16_t(0));
}

// The focus goes to the combo box's text field, since that is the part that takes it, while the
// request is addressed to the combo box. Other kinds, and a box without a text field, answer
// false.
int GrabFocus(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        Node *o = Self(userdata);
        Boolean done = False;
        if (o->kind == Kind::ComboBox) {
            if (Widget edit = VokComboBoxGetEditWidget(o->widget))
                AsInput(o->widget, [&] { done = XmProcessTraversal(edit, XmTRAVERSE_CURRENT); });
        } else if (o->kind == Kind::Canvus) {
            Widget w = o->widget;
            AsInput(w, [&] { done = XmProcessTraversal(w, XmTRAVERSE_CURRENT); });
        }
        return sd_bus_reply_method_return(m, "b", int(done));
    });
}

int GetAlpha(sd_bus_message *m, void *, sd_bus_error *) {
    return sd_bus_reply_method_return(m, "d", 1.0);
}

// Shared by the methods that are refused without looking at their arguments: SetSize and
// SelectAll.
int ReplyFalse(sd_bus_message *m, void *, sd_bus_error *) {
    return sd_bus_reply_method_return(m, "b", 0);
}

// The widgets are placed by their parents and hold no scrolled content:
// moving, sizing and scrolling them is refused, once the arguments are
// found good.
int SetExtents(sd_bus_message *m, void *, sd_bus_error *) {
    return Handle(m, [&] {
        int x = 0, y = 0, width = 0, height = 0;
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "iiiiu", &x, &y, &width, &height, &type); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        return sd_bus_reply_method_return(m, "b", 0);
    });
}

int SetPosition(sd_bus_message *m, void *, sd_bus_error *) {
    return Handle(m, [&] {
        int x = 0, y = 0;
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "iiu", &x, &y, &type); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        return sd_bus_reply_method_return(m, "b", 0);
    });
}

// Unlike the two methods before it, the type here is a place to scroll to, and is checked against
// kScrollTypes.
int ScrollTo(sd_bus_message *m, void *, sd_bus_error *) {
    return Handle(m, [&] {
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "u", &type); r < 0)
            return r;
        if (type >= kScrollTypes)
            return InvalidArgs(m, "scroll type", type);
        return sd_bus_reply_method_return(m, "b", 0);
    });
}

int ScrollToPoint(sd_bus_message *m, void *, sd_bus_error *) {
    return Handle(m, [&] {
        std::uint32_t type = 0;
        int x = 0, y = 0;
        if (int r = sd_bus_message_read(m, "uii", &type, &x, &y); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        return sd_bus_reply_method_return(m, "b", 0);
    });
}

// GetPosition and GetSize return two plain values where GetExtents returns a struct; the
// signatures here and the replies in the handlers have to agree on that.
const sd_bus_vtable kComponentVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Contains", "iiu", "b", Contains, 0),
    SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", GetAccessibleAtPoint, 0),
    SD_BUS_METHOD("GetExtents", "u", "(iiii)", GetExtents, 0),
    SD_BUS_METHOD("GetPosition", "u", "ii", GetPosition, 0),
    SD_BUS_METHOD("GetSize", "", "ii", GetSize, 0),
    SD_BUS_METHOD("GetLayer", "", "u", GetLayer, 0),
    SD_BUS_METHOD("GetMDIZOrder", "", "n", GetMDIZOrder, 0),
    SD_BUS_METHOD("GrabFocus", "", "b", GrabFocus, 0),
    SD_BUS_METHOD("GetAlpha", "", "d", GetAlpha, 0),
    SD_BUS_METHOD("SetExtents", "iiiiu", "b", SetExtents, 0),
    SD_BUS_METHOD("SetPosition", "iiu", "b", SetPosition, 0),
    SD_BUS_METHOD("SetSize", "ii", "b", ReplyFalse, 0),
    SD_BUS_METHOD("ScrollTo", "u", "b", ScrollTo, 0),
    SD_BUS_METHOD("ScrollToPoint", "uii", "b", ScrollToPoint, 0),
    SD_BUS_VTABLE_END,
};

// ----------------------------------------------------------------- Text

// The text field's value, decoded once per call.
struct TextValue {
    // Offsets in AT-SPI count characters, not bytes, so the value is held as one element per
    // character and an offset is an index.
    std::u32string chars;
    explicit TextValue(Node *o) : chars(Decode(ComboText(o->widget))) {}
    int count() const { return int(chars.size()); }
    // Both ends are pulled into range, the end not before the start. With 5 characters, (3, 9)
    // gives 3 to 5, (-2, 3) gives 0 to 3 and (4, 2) gives an empty string. This keeps substr from
    // throwing.
    std::string Slice(int start, int end) const {
        start = std::clamp(start, 0, count());
        end = std::clamp(end, start, count());
        return Encode(std::u32string_view(chars).substr(std::size_t(start),
                                                        std::size_t(end - start)));
    }
};

// Every character from U+0080 up counts as part of a word, whatever the locale's iswalnum says, so
// accented letters do not break words. Non-ASCII blanks and punctuation, such as a no-break space,
// do not break them either.
bool IsWordChar(char32_t c) { return std::iswalnum(wint_t(c)) || c == '_' || c >= 0x80; }

// Boundaries, for the AT_OFFSET family: 0 char, 1 word start, 2 word end,
// 3 sentence start, 4 sentence end, 5 line start, 6 line end.  The text
// field holds one line and one sentence.
void Range(const TextValue &t, int offset, std::uint32_t boundary, int *start, int *end) {
    int n = t.count();
    if (boundary == 0) {
        *start = offset;
        *end = std::min(offset + 1, n);
        return;
    }
    if (boundary == 1 || boundary == 2) {
        // Word start: from a word's start to the next word's start; word
        // end: from the end of the word before to this word's end.
        auto word = [&](int i) { return i >= 0 && i < n && IsWordChar(t.chars[std::size_t(i)]); };
        if (boundary == 1) {
            // In "one two" offset 1 walks back to 0 and forward to 4, which gives "one " with its
            // blank; offset 3, the blank, gives the same range. The end starts at offset + 1, so
            // that an offset on a word's start finds the next word's, and is cut to n when offset
            // is n.
            int s = offset;
            while (s > 0 && !(word(s) && !word(s - 1)))
                --s;
            int e = offset + 1;
            while (e < n && !(word(e) && !word(e - 1)))
                ++e;
            *start = s;
            *end = std::min(e, n);
        } else {
            // In "one two" offset 1 gives 0 to 3, "one". Offset 3 stands on the end of a word, so
            // the first loop stops at once; the step of one and the second loop carry the end on
            // to 7, and the range is 3 to 7, " two".
            int e = offset;
            while (e < n && !(word(e - 1) && !word(e)))
                ++e;
            if (e == offset && offset < n)
                ++e;
            while (e < n && !(word(e - 1) && !word(e)))
                ++e;
            int s = offset;
            while (s > 0 && !(word(s - 1) && !word(s)))
                --s;
            *start = s;
            *end = std::min(e, n);
        }
        return;
    }
    *start = 0;
    *end = n;
}

int TextRangeReply(sd_bus_message *m, const TextValue &t, int start, int end) {
    return sd_bus_reply_method_return(m, "sii", t.Slice(start, end).c_str(), start, end);
}

// Counts the characters in the UTF-8 text without decoding it, since nothing but the number is
// needed.
int GetCharacterCount(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
                      void *userdata, sd_bus_error *) {
    return Guard("CharacterCount", -EIO, [&] {
        return sd_bus_message_append(reply, "i", int(CharCount(ComboText(Self(userdata)->widget))));
    });
}

int GetCaretOffset(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
                   void *userdata, sd_bus_error *) {
    return Guard("CaretOffset", -EIO, [&] {
        return sd_bus_message_append(reply, "i",
                                     int(VokComboBoxGetInsertionPosition(Self(userdata)->widget)));
    });
}

// An end of -1 stands for the end of the text and is replaced before the checks: on "hello", (1,
// -1) gives "ello". Other offsets out of range are refused here, so Slice's own clamping does not
// hide them. A start equal to the count gives an empty string.
int GetText(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int start = 0, end = 0;
        if (int r = sd_bus_message_read(m, "ii", &start, &end); r < 0)
            return r;
        TextValue t(Self(userdata));
        if (end == -1)
            end = t.count();
        if (start < 0 || start > t.count())
            return InvalidArgs(m, "start offset", start);
        if (end < start || end > t.count())
            return InvalidArgs(m, "end offset", end);
        return sd_bus_reply_method_return(m, "s", t.Slice(start, end).c_str());
    });
}

// The last position is allowed, since the caret can stand behind the last character. The range is
// checked before AsInput, so a bad offset does not reach the widget.
int SetCaretOffset(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int offset = 0;
        if (int r = sd_bus_message_read(m, "i", &offset); r < 0)
            return r;
        Widget w = Self(userdata)->widget;
        if (offset < 0 || offset > int(VokComboBoxGetLastPosition(w)))
            return InvalidArgs(m, "offset", offset);
        AsInput(w, [&] { VokComboBoxSetInsertionPosition(w, offset); });
        return sd_bus_reply_method_return(m, "b", 1);
    });
}

// One body for the three methods; the direction is a template argument because a vtable entry has
// no room for one. It finds the range around offset and then, for before and after, the range that
// touches it on that side.
template <int Direction> // -1 before, 0 at, 1 after
int GetTextNear(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int offset = 0;
        std::uint32_t boundary = 0;
        if (int r = sd_bus_message_read(m, "iu", &offset, &boundary); r < 0)
            return r;
        TextValue t(Self(userdata));
        if (offset < 0 || offset > t.count())
            return InvalidArgs(m, "offset", offset);
        if (boundary > 6)
            return InvalidArgs(m, "boundary type", int(boundary));
        int start = 0, end = 0;
        Range(t, offset, boundary, &start, &end);
        // The position just before the found start lies in the range before. In "one two" by word
        // starts, offset 5 finds 4 to 7, and Range at 3 then gives 0 to 4. If the range begins at
        // 0 there is none before, and the answer is empty at 0.
        if (Direction < 0) {
            if (start == 0)
                return TextRangeReply(m, t, 0, 0);
            Range(t, start - 1, boundary, &start, &end);
        } else if (Direction > 0) {
            // The found end is the first position of the next range. When it is the end of the
            // text, the answer is empty at the count.
            if (end >= t.count())
                return TextRangeReply(m, t, t.count(), t.count());
            Range(t, end, boundary, &start, &end);
        }
        return TextRangeReply(m, t, start, end);
    });
}

// Granularities: 0 char, 1 word, 2 sentence, 3 line, 4 paragraph.
int GetStringAtOffset(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int offset = 0;
        std::uint32_t granularity = 0;
        if (int r = sd_bus_message_read(m, "iu", &offset, &granularity); r < 0)
            return r;
        TextValue t(Self(userdata));
        if (offset < 0 || offset > t.count())
            return InvalidArgs(m, "offset", offset);
        if (granularity > 4)
            return InvalidArgs(m, "granularity", int(granularity));
        int start = 0, end = 0;
        if (granularity == 0) {
            Range(t, offset, 0, &start, &end);
        } else if (granularity == 1) {
            // Taken from word start to word start and then trimmed at its end: offset 3 in "one
            // two" gives 0 to 4 and then 0 to 3. The offset itself may thus lie outside the
            // answer, and a text of blanks gives an empty one.
            Range(t, offset, 1, &start, &end);
            // The word alone, without the blanks after it.
            while (end > start && !IsWordChar(t.chars[std::size_t(end - 1)]))
                --end;
        } else {
            // Sentence, line and paragraph are all the whole value, as the field has one line.
            end = t.count();
        }
        return sd_bus_reply_method_return(m, "sii", t.Slice(start, end).c_str(), start, end);
    });
}

// Here an offset equal to the count is refused, as no character stands there. The answer is the
// character's code point, not a byte.
int GetCharacterAtOffset(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int offset = 0;
        if (int r = sd_bus_message_read(m, "i", &offset); r < 0)
            return r;
        TextValue t(Self(userdata));
        if (offset < 0 || offset >= t.count())
            return InvalidArgs(m, "offset", offset);
        return sd_bus_reply_method_return(m, "i", int(t.chars[std::size_t(offset)]));
    });
}

// Any valid offset and any name get an empty value, as the text has no attributes.
int GetAttributeValue(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int offset = 0;
        const char *name = nullptr;
        if (int r = sd_bus_message_read(m, "is", &offset, &name); r < 0)
            return r;
        TextValue t(Self(userdata));
        if (offset < 0 || offset > t.count())
            return InvalidArgs(m, "offset", offset);
        return sd_bus_reply_method_return(m, "s", "");
    });
}

// No attributes, so one run covers the whole text. In the reply the first 0 is the number of
// dictionary entries and the second is the run's start.
int GetTextAttributes(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int offset = 0;
        if (int r = sd_bus_message_read(m, "i", &offset); r < 0)
            return r;
        TextValue t(Self(userdata));
        if (offset < 0 || offset > t.count())
            return InvalidArgs(m, "offset", offset);
        return sd_bus_reply_method_return(m, "a{ss}ii", 0, 0, t.count());
    });
}

int GetAttributeRun(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        // sd-bus writes a full int for the type "b", so defaults must not be a bool. It is read
        // because the signature has it; the answer is the same either way.
        int offset = 0, defaults = 0;
        if (int r = sd_bus_message_read(m, "ib", &offset, &defaults); r < 0)
            return r;
        TextValue t(Self(userdata));
        if (offset < 0 || offset > t.count())
            return InvalidArgs(m, "offset", offset);
        return sd_bus_reply_method_return(m, "a{ss}ii", 0, 0, t.count());
    });
}

int GetDefaultAttributes(sd_bus_message *m, void *, sd_bus_error *) {
    return sd_bus_reply_method_return(m, "a{ss}", 0);
}

// The box of the character at offset: its left edge at the text field's
// position of offset, its right edge at the next one's; the text field's
// line height.
Box CharacterBox(Widget combo, int offset, int count) {
    Widget edit = VokComboBoxGetEditWidget(combo);
    Box box;
    if (!edit || !XtIsRealized(edit))
        return box;
    Position x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!XmTextFieldPosToXY(edit, offset, &x0, &y0))
        return box;
    // The width stays as constructed if the next position cannot be placed, and max keeps it from
    // going negative.
    if (offset + 1 <= count && XmTextFieldPosToXY(edit, offset + 1, &x1, &y1))
        box.width = std::max(0, x1 - x0);
    Dimension margin_height = 0, shadow = 0, highlight = 0;
    XtVaGetValues(edit, XmNmarginHeight, &margin_height, XmNshadowThickness, &shadow,
                  XmNhighlightThickness, &highlight, nullptr);
    // The frame around the text, taken off above and below: a margin of 5, a shadow of 2 and a
    // highlight of 1 make 8, so a field 30 high gives a box 14 high that begins 8 below its top.
    int top = margin_height + shadow + highlight;
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(XtDisplay(edit), XtWindow(edit), RootWindowOfScreen(XtScreen(edit)), 0,
                          0, &rx, &ry, &child);
    box.x = rx + x0;
    box.y = ry + top;
    box.height = std::max(0, int(edit->core.height) - 2 * top);
    return box;
}

// The way back from ToScreen, by the same two corners: with (110, 220) on the screen and (10, 20)
// in the window, a box at (115, 225) comes out at (15, 25). The size is untouched.
Box InCoords(Node *o, Box b, std::uint32_t type) {
    if (type == 0)
        return b;
    Box screen = Extents(o, 0), local = Extents(o, type);
    b.x -= screen.x - local.x;
    b.y -= screen.y - local.y;
    return b;
}

int GetCharacterExtents(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int offset = 0;
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "iu", &offset, &type); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        Node *o = Self(userdata);
        TextValue t(o);
        if (offset < 0 || offset >= t.count())
            return InvalidArgs(m, "offset", offset);
        Box b = InCoords(o, CharacterBox(o->widget, offset, t.count()), type);
        return sd_bus_reply_method_return(m, "iiii", b.x, b.y, b.width, b.height);
    });
}

// Runs from the left edge of the first character to the right edge of the last, which is the one
// at end - 1, as end itself is outside the range. The text is on one line, so the first box's top
// and height serve for the whole. The two boxes are joined on the screen and converted once.
int GetRangeExtents(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int start = 0, end = 0;
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "iiu", &start, &end, &type); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        Node *o = Self(userdata);
        TextValue t(o);
        if (start < 0 || start > t.count())
            return InvalidArgs(m, "start offset", start);
        if (end < start || end > t.count())
            return InvalidArgs(m, "end offset", end);
        Box first = CharacterBox(o->widget, start, t.count());
        Box last = end > start ? CharacterBox(o->widget, end - 1, t.count()) : first;
        Box b = first;
        b.width = std::max(0, last.x + last.width - first.x);
        b = InCoords(o, b, type);
        return sd_bus_reply_method_return(m, "iiii", b.x, b.y, b.width, b.height);
    });
}

// A point outside the field, or a field without a window, gives -1 and not an error. The point is
// brought to the screen and then to the field's own corner, which is what XmTextFieldXYToPos
// measures from.
int GetOffsetAtPoint(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int x = 0, y = 0;
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "iiu", &x, &y, &type); r < 0)
            return r;
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        Node *o = Self(userdata);
        ToScreen(o, type, &x, &y);
        Widget edit = VokComboBoxGetEditWidget(o->widget);
        int offset = -1;
        Box field;
        if (edit && XtIsRealized(edit)) {
            int rx = 0, ry = 0;
            Window child;
            XTranslateCoordinates(XtDisplay(edit), XtWindow(edit),
                                  RootWindowOfScreen(XtScreen(edit)), 0, 0, &rx, &ry, &child);
            field = Box{rx, ry, edit->core.width, edit->core.height};
            if (Inside(field, x, y))
                offset = int(XmTextFieldXYToPos(edit, Position(x - rx), Position(y - ry)));
        }
        return sd_bus_reply_method_return(m, "i", offset);
    });
}

// There is one selection at most. One whose ends meet covers no character and counts as none;
// GetSelection, AddSelection and RemoveSelection use the same test.
int GetNSelections(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        XmTextPosition left = 0, right = 0;
        bool any = VokComboBoxGetSelectionPosition(Self(userdata)->widget, &left, &right) &&
                   right > left;
        return sd_bus_reply_method_return(m, "i", any ? 1 : 0);
    });
}

int GetSelection(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0;
        if (int r = sd_bus_message_read(m, "i", &index); r < 0)
            return r;
        XmTextPosition left = 0, right = 0;
        bool any = VokComboBoxGetSelectionPosition(Self(userdata)->widget, &left, &right) &&
                   right > left;
        if (!any || index != 0)
            return InvalidArgs(m, "selection index", index);
        return sd_bus_reply_method_return(m, "ii", int(left), int(right));
    });
}

// A D-Bus call has no X event time, but taking or giving up the X selection needs one, so the time
// of the last event that Xt processed is used.
Time Now(Widget w) { return XtLastTimestampProcessed(XtDisplay(w)); }

// Index 0 is accepted even when nothing is selected yet: this replaces whatever selection there
// is, while AddSelection refuses if there is one.
int SetSelection(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0, start = 0, end = 0;
        if (int r = sd_bus_message_read(m, "iii", &index, &start, &end); r < 0)
            return r;
        Widget w = Self(userdata)->widget;
        int last = int(VokComboBoxGetLastPosition(w));
        if (index != 0)
            return InvalidArgs(m, "selection index", index);
        if (start < 0 || start > last)
            return InvalidArgs(m, "start offset", start);
        if (end < start || end > last)
            return InvalidArgs(m, "end offset", end);
        AsInput(w, [&] { VokComboBoxSetSelection(w, start, end, Now(w)); });
        return sd_bus_reply_method_return(m, "b", 1);
    });
}

int AddSelection(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int start = 0, end = 0;
        if (int r = sd_bus_message_read(m, "ii", &start, &end); r < 0)
            return r;
        Widget w = Self(userdata)->widget;
        int last = int(VokComboBoxGetLastPosition(w));
        if (start < 0 || start > last)
            return InvalidArgs(m, "start offset", start);
        if (end < start || end > last)
            return InvalidArgs(m, "end offset", end);
        XmTextPosition left = 0, right = 0;
        if (VokComboBoxGetSelectionPosition(w, &left, &right) && right > left)
            return sd_bus_reply_method_return(m, "b", 0); // one selection only
        AsInput(w, [&] { VokComboBoxSetSelection(w, start, end, Now(w)); });
        return sd_bus_reply_method_return(m, "b", 1);
    });
}

int RemoveSelection(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0;
        if (int r = sd_bus_message_read(m, "i", &index); r < 0)
            return r;
        Widget w = Self(userdata)->widget;
        XmTextPosition left = 0, right = 0;
        // left and right are filled in by the call in the middle, so the order of these tests
        // matters.
        if (index != 0 || !VokComboBoxGetSelectionPosition(w, &left, &right) || right <= left)
            return InvalidArgs(m, "selection index", index);
        AsInput(w, [&] { VokComboBoxClearSelection(w, Now(w)); });
        return sd_bus_reply_method_return(m, "b", 1);
    });
}

// The text field's value has no attributes of its own: no ranges of them.
int GetBoundedRanges(sd_bus_message *m, void *, sd_bus_error *) {
    return Handle(m, [&] {
        int x = 0, y = 0, width = 0, height = 0;
        std::uint32_t type = 0, clip_x = 0, clip_y = 0;
        if (int r = sd_bus_message_read(m, "iiiiuuu", &x, &y, &width, &height, &type, &clip_x,
                                        &clip_y);
            r < 0)
            return r;
        if (width < 0 || height < 0)
            return InvalidArgs(m, "size", std::min(width, height));
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        if (clip_x >= kClipTypes || clip_y >= kClipTypes)
            return InvalidArgs(m, "clipping type", std::max(clip_x, clip_y));
        sd_bus_message *reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        if (r >= 0)
            r = sd_bus_message_open_container(reply, 'a', "(iisv)");
        if (r >= 0)
            r = sd_bus_message_close_container(reply);
        if (r >= 0)
            r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    });
}

// Brings the position start into view. The scroll type is checked for range but does not choose
// where the text lands, and end serves just for the check.
int ScrollSubstringTo(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int start = 0, end = 0;
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "iiu", &start, &end, &type); r < 0)
            return r;
        Widget w = Self(userdata)->widget;
        int last = int(VokComboBoxGetLastPosition(w));
        if (start < 0 || start > last)
            return InvalidArgs(m, "start offset", start);
        if (end < start || end > last)
            return InvalidArgs(m, "end offset", end);
        if (type >= kScrollTypes)
            return InvalidArgs(m, "scroll type", type);
        AsInput(w, [&] { VokComboBoxShowPosition(w, start); });
        return sd_bus_reply_method_return(m, "b", 1);
    });
}

// The text field scrolls its value, but not to a point of the screen.
int ScrollSubstringToPoint(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int start = 0, end = 0, x = 0, y = 0;
        std::uint32_t type = 0;
        if (int r = sd_bus_message_read(m, "iiuii", &start, &end, &type, &x, &y); r < 0)
            return r;
        int last = int(VokComboBoxGetLastPosition(Self(userdata)->widget));
        if (start < 0 || start > last)
            return InvalidArgs(m, "start offset", start);
        if (end < start || end > last)
            return InvalidArgs(m, "end offset", end);
        if (type >= kCoordTypes)
            return InvalidArgs(m, "coordinate type", type);
        return sd_bus_reply_method_return(m, "b", 0);
    });
}

// GetDefaultAttributes and GetDefaultAttributeSet share a handler, and the three methods around an
// offset are one template.
const sd_bus_vtable kTextVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("CharacterCount", "i", GetCharacterCount, 0, 0),
    SD_BUS_PROPERTY("CaretOffset", "i", GetCaretOffset, 0, 0),
    SD_BUS_METHOD("GetStringAtOffset", "iu", "sii", GetStringAtOffset, 0),
    SD_BUS_METHOD("GetText", "ii", "s", GetText, 0),
    SD_BUS_METHOD("SetCaretOffset", "i", "b", SetCaretOffset, 0),
    SD_BUS_METHOD("GetTextBeforeOffset", "iu", "sii", GetTextNear<-1>, 0),
    SD_BUS_METHOD("GetTextAtOffset", "iu", "sii", GetTextNear<0>, 0),
    SD_BUS_METHOD("GetTextAfterOffset", "iu", "sii", GetTextNear<1>, 0),
    SD_BUS_METHOD("GetCharacterAtOffset", "i", "i", GetCharacterAtOffset, 0),
    SD_BUS_METHOD("GetAttributeValue", "is", "s", GetAttributeValue, 0),
    SD_BUS_METHOD("GetAttributes", "i", "a{ss}ii", GetTextAttributes, 0),
    SD_BUS_METHOD("GetDefaultAttributes", "", "a{ss}", GetDefaultAttributes, 0),
    SD_BUS_METHOD("GetCharacterExtents", "iu", "iiii", GetCharacterExtents, 0),
    SD_BUS_METHOD("GetOffsetAtPoint", "iiu", "i", GetOffsetAtPoint, 0),
    SD_BUS_METHOD("GetNSelections", "", "i", GetNSelections, 0),
    SD_BUS_METHOD("GetSelection", "i", "ii", GetSelection, 0),
    SD_BUS_METHOD("AddSelection", "ii", "b", AddSelection, 0),
    SD_BUS_METHOD("RemoveSelection", "i", "b", RemoveSelection, 0),
    SD_BUS_METHOD("SetSelection", "iii", "b", SetSelection, 0),
    SD_BUS_METHOD("GetRangeExtents", "iiu", "iiii", GetRangeExtents, 0),
    SD_BUS_METHOD("GetBoundedRanges", "iiiiuuu", "a(iisv)", GetBoundedRanges, 0),
    SD_BUS_METHOD("GetAttributeRun", "ib", "a{ss}ii", GetAttributeRun, 0),
    SD_BUS_METHOD("GetDefaultAttributeSet", "", "a{ss}", GetDefaultAttributes, 0),
    SD_BUS_METHOD("ScrollSubstringTo", "iiu", "b", ScrollSubstringTo, 0),
    SD_BUS_METHOD("ScrollSubstringToPoint", "iiuii", "b", ScrollSubstringToPoint, 0),
    SD_BUS_VTABLE_END,
};

// ------------------------------------------------------------ Selection
// Over the combo box's items, on the combo box and on its list.  The list's
// own selected positions are read per call; nothing is copied.

Widget ListWidget(Node *o) { return VokComboBoxGetListWidget(o->widget); }

int SelectedCount(Widget list) {
    return list ? [&] {
        // Xt writes a full int for this resource through the pointer, so the variable has to be an
        // int.
        int count = 0;
        XtVaGetValues(list, XmNselectedItemCount, &count, nullptr);
        return count;
    }()
                : 0;
}

int GetNSelectedChildren(sd_bus *, const char *, const char *, const char *,
                         sd_bus_message *reply, void *userdata, sd_bus_error *) {
    return Guard("NSelectedChildren", -EIO, [&] {
        return sd_bus_message_append(reply, "i", SelectedCount(ListWidget(Self(userdata))));
    });
}

// The index counts among the selected items, not among all of them. With items 3 and 8 of the list
// selected, in Motif's count from 1, index 1 gives position 7 in the count from 0.
int GetSelectedChild(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0;
        if (int r = sd_bus_message_read(m, "i", &index); r < 0)
            return r;
        Node *o = Self(userdata);
        Widget list = ListWidget(o);
        // Motif allocates the array and the caller frees it with XtFree, on the error path too;
        // the pointer starts null, so that freeing does nothing if no array was made. The wanted
        // position is copied out before the array goes.
        int *positions = nullptr, count = 0;
        if (!list || index < 0 || !XmListGetSelectedPos(list, &positions, &count) ||
            index >= count) {
            XtFree(reinterpret_cast<char *>(positions));
            return InvalidArgs(m, "selected child index", index);
        }
        int position = positions[index] - 1;
        XtFree(reinterpret_cast<char *>(positions));
        // The object may be the combo box or its list. Going back through the widget to the combo
        // box and from there to its list gives the right parent for the item in both cases.
        return ReplyRef(m, ItemAt(ListOf(ForWidget(o->widget)), position));
    });
}

int SelectChild(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0;
        if (int r = sd_bus_message_read(m, "i", &index); r < 0)
            return r;
        Node *o = Self(userdata);
        Widget combo = o->widget;
        if (index < 0 || index >= ItemCount(ListOf(ForWidget(combo))))
            return InvalidArgs(m, "child index", index);
        // An insensitive box is read, not driven, as the user would find it.
        if (!XtIsSensitive(combo))
            return sd_bus_reply_method_return(m, "b", 0);
        // The reply first: the selection calls the application's callbacks.
        int r = sd_bus_reply_method_return(m, "b", 1);
        // Positions in the widget count from 1. The result of the reply is kept in r, so that
        // nothing has to be asked of the object once the callbacks have run.
        AsInput(combo, [&] { VokComboBoxSelectPos(combo, index + 1, True); });
        return r;
    });
}

// The range check comes first, so an index outside the list is an error, while a valid but
// unselected one answers false.
int IsChildSelected(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0;
        if (int r = sd_bus_message_read(m, "i", &index); r < 0)
            return r;
        Node *o = Self(userdata);
        if (index < 0 || index >= ItemCount(ListOf(ForWidget(o->widget))))
            return InvalidArgs(m, "child index", index);
        return sd_bus_reply_method_return(m, "b", int(XmListPosSelected(ListWidget(o), index + 1)));
    });
}

int ClearSelection(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        Widget combo = Self(userdata)->widget;
        // Read before the selection is cleared, as it is both the answer and the reason to act:
        // with nothing selected the reply is false and the widget is left alone.
        bool any = SelectedCount(VokComboBoxGetListWidget(combo)) > 0;
        int r = sd_bus_reply_method_return(m, "b", int(any));
        if (any)
            AsInput(combo, [&] { VokComboBoxClearItemSelection(combo); });
        return r;
    });
}

// The index counts among all the items. Clearing takes no position and empties the item selection,
// so it is done just when this very item is selected; any other valid index answers false and
// changes nothing.
int DeselectChild(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0;
        if (int r = sd_bus_message_read(m, "i", &index); r < 0)
            return r;
        Node *o = Self(userdata);
        if (index < 0 || index >= ItemCount(ListOf(ForWidget(o->widget))))
            return InvalidArgs(m, "child index", index);
        bool selected = XmListPosSelected(ListWidget(o), index + 1);
        int r = sd_bus_reply_method_return(m, "b", int(selected));
        Widget combo = o->widget;
        if (selected)
            AsInput(combo, [&] { VokComboBoxClearItemSelection(combo); });
        return r;
    });
}

// The index counts among the selected items, so it is checked against their number and not against
// the item count as in DeselectChild. The reply goes out before the selection is cleared.
int DeselectSelectedChild(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0;
        if (int r = sd_bus_message_read(m, "i", &index); r < 0)
            return r;
        Node *o = Self(userdata);
        if (index < 0 || index >= SelectedCount(ListWidget(o)))
            return InvalidArgs(m, "selected child index", index);
        int r = sd_bus_reply_method_return(m, "b", 1);
        Widget combo = o->widget;
        AsInput(combo, [&] { VokComboBoxClearItemSelection(combo); });
        return r;
    });
}

const sd_bus_vtable kSelectionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NSelectedChildren", "i", GetNSelectedChildren, 0, 0),
    SD_BUS_METHOD("GetSelectedChild", "i", "(so)", GetSelectedChild, 0),
    SD_BUS_METHOD("SelectChild", "i", "b", SelectChild, 0),
    SD_BUS_METHOD("DeselectSelectedChild", "i", "b", DeselectSelectedChild, 0),
    SD_BUS_METHOD("IsChildSelected", "i", "b", IsChildSelected, 0),
    SD_BUS_METHOD("SelectAll", "", "b", ReplyFalse, 0),
    SD_BUS_METHOD("ClearSelection", "", "b", ClearSelection, 0),
    SD_BUS_METHOD("DeselectChild", "i", "b", DeselectChild, 0),
    SD_BUS_VTABLE_END,
};

// --------------------------------------------------------------- Action
// One action, "press": shows the drop-down list, or hides it when it is up.

constexpr const char *kPress = "press";
constexpr const char *kPressDescription = "Shows or hides the list";

// A static list is shown all the time and has nothing to drop down, so such a box has no action.
int NActions(sd_bus *, const char *, const char *, const char *, sd_bus_message *reply,
             void *userdata, sd_bus_error *) {
    return Guard("NActions", -EIO, [&] {
        return sd_bus_message_append(reply, "i", StaticList(Self(userdata)->widget) ? 0 : 1);
    });
}

// False for a message that cannot be read, an index other than 0, or a box with a static list. The
// index stays in the caller's variable for the error text, so the caller must set it beforehand.
bool ActionIndex(sd_bus_message *m, Node *o, int *index) {
    if (sd_bus_message_read(m, "i", index) < 0)
        return false;
    return *index == 0 && !StaticList(o->widget);
}

// The choice of text is a template argument, so that one body serves four vtable entries, each
// with its own function pointer.
template <int What> // 0 name, 1 description, 2 key binding
int ActionText(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        int index = 0;
        if (!ActionIndex(m, Self(userdata), &index))
            return InvalidArgs(m, "action index", index);
        const char *text = What == 0 ? kPress : What == 1 ? kPressDescription : "<Alt>Down";
        return sd_bus_reply_method_return(m, "s", text);
    });
}

// With a static list the array is sent empty, in line with the 0 of NActions.
int GetActions(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        bool none = StaticList(Self(userdata)->widget);
        sd_bus_message *reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        if (r >= 0)
            r = sd_bus_message_open_container(reply, 'a', "(sss)");
        if (r >= 0 && !none)
            r = sd_bus_message_append(reply, "(sss)", kPress, kPressDescription, "<Alt>Down");
        if (r >= 0)
            r = sd_bus_message_close_container(reply);
        if (r >= 0)
            r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    });
}

// The timer carries the object's id, not its address: between DoAction's reply and this call the
// widget may be destroyed. ById then finds nothing and the press is dropped.
void PressProc(XtPointer client, XtIntervalId *) {
    Guard("press", 0, [&] {
        Node *o = ById(reinterpret_cast<std::uintptr_t>(client));
        if (!o || o->kind != Kind::ComboBox || !o->widget)
            return 0;
        // (VokComboBoxHideList pops the list up, VokComboBoxShowList down.)
        Widget combo = o->widget;
        // Whether the list is up is asked now and not in DoAction, as the user may have opened or
        // closed it in between.
        AsInput(combo, [&] {
            if (ListShown(combo))
                VokComboBoxShowList(combo);
            else
                VokComboBoxHideList(combo);
        });
        return 0;
    });
}

// A reply of true means that the press was accepted and is still to come, not that the list has
// changed. An insensitive box answers false and nothing is scheduled.
int DoAction(sd_bus_message *m, void *userdata, sd_bus_error *) {
    return Handle(m, [&] {
        Node *o = Self(userdata);
        int index = 0;
        if (!ActionIndex(m, o, &index))
            return InvalidArgs(m, "action index", index);
        if (!XtIsSensitive(o->widget))
            return sd_bus_reply_method_return(m, "b", 0);
        // Done from the event loop once the reply is out, as a click would
        // be: the list's popping calls the application's callbacks.
        Soon(PressProc, reinterpret_cast<XtPointer>(static_cast<std::uintptr_t>(o->id)));
        return sd_bus_reply_method_return(m, "b", 1);
    });
}

// The localized name is the plain name, from the same function.
const sd_bus_vtable kActionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NActions", "i", NActions, 0, 0),
    SD_BUS_METHOD("GetDescription", "i", "s", ActionText<1>, 0),
    SD_BUS_METHOD("GetName", "i", "s", ActionText<0>, 0),
    SD_BUS_METHOD("GetLocalizedName", "i", "s", ActionText<0>, 0),
    SD_BUS_METHOD("GetKeyBinding", "i", "s", ActionText<2>, 0),
    SD_BUS_METHOD("GetActions", "", "a(sss)", GetActions, 0),
    SD_BUS_METHOD("DoAction", "i", "b", DoAction, 0),
    SD_BUS_VTABLE_END,
};

// ---------------------------------------------------------------- Cache
// Clients ask for the application's cache once; it is empty: they ask the
// objects themselves, which are made only when asked for.

int GetItems(sd_bus_message *m, void *, sd_bus_error *) {
    return Handle(m, [&] {
        sd_bus_message *reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        if (r >= 0)
            r = sd_bus_message_open_container(reply, 'a', "((so)(so)(so)iiassusau)");
        if (r >= 0)
            r = sd_bus_message_close_container(reply);
        if (r >= 0)
            r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    });
}

// The signature must be the same as the element type opened in GetItems with an "a" in front, even
// though no element is sent.
const sd_bus_vtable kCacheVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", GetItems, 0),
    SD_BUS_VTABLE_END,
};

} // namespace

// The cache has one fixed path, so it is a plain object vtable; the other interfaces are fallbacks
// for everything under kObjectPrefix. No slots are kept, so the entries last as long as the bus
// connection. On failure those already added stay, and a caller that gets false should not go on
// with this connection.
bool RegisterInterfaces(sd_bus *bus) {
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache",
                                 kCacheVtable, nullptr) < 0)
        return false;
    // Ties each interface to its vtable and to the Find that decides which objects have it. The
    // vtables are at namespace scope because sd-bus keeps pointers to them; this table is needed
    // just for the loop.
    struct Table {
        const char *interface;
        const sd_bus_vtable *vtable;
        sd_bus_object_find_t find;
    };
    const Table tables[] = {
        {kAccessible, kAccessibleVtable, Find<Everyone>},
        {kApplication, kApplicationVtable, Find<IsApplication>},
        {kComponent, kComponentVtable, Find<HasComponent>},
        {kText, kTextVtable, Find<HasText>},
        {kSelection, kSelectionVtable, Find<HasSelection>},
        {kAction, kActionVtable, Find<HasAction>},
    };
    for (const Table &t : tables)
        if (sd_bus_add_fallback_vtable(bus, nullptr, kObjectPrefix, t.interface, t.vtable, t.find,
                                       nullptr) < 0)
            return false;
    return true;
}

} // namespace vok::a11y
