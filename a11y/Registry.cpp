// libVokA11y: the connection to the accessibility bus, the application's
// registration with the registry (org.a11y.atspi.Registry), the listeners
// the registry knows of, and the events sent to them.

#include "Bridge.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vok::a11y {

namespace {

// Holds the one connection to the accessibility bus and a local copy of who listens to what.
// Connect sets up the bus, the signal matches and the pump without waiting; once sd-bus reports
// the connection made, HelloDone calls Register, which asks for both listener lists and embeds the
// root. After that, signals keep the lists current, and NameOwnerChanged registers anew when the
// registry is lost or replaced. Listening answers from the event list, and the number of key
// listeners is passed to SetKeystrokeListeners. The handlers share the pointer behind C(), which
// Disconnect and Closed clear before anything is freed.
constexpr const char *kRegistry = "org.a11y.atspi.Registry";
constexpr const char *kRegistryPath = "/org/a11y/atspi/registry";
constexpr const char *kDecPath = "/org/a11y/atspi/registry/deviceeventcontroller";

// One registration, its event pattern split at the colons. An empty part stands for anything when
// Listening compares it with an event.
struct Listener {
    std::string bus;
    std::string category, member, detail; // folded: lower case, no '-'
};

// Bus name and path together identify a key listener. One program may have several, so
// DropListeners erases by bus alone and KeystrokeListenerChanged by both.
struct KeyListener {
    std::string bus, path;
};

// Owns the bus reference, the pump and the match slots from Connect until Disconnect or Closed.
// embedding covers the time from the Embed call to its reply, embedded the time from a good reply
// until the registry goes; RegisterAgain and NameOwnerChanged test both so that they do not embed
// twice.
struct Connection {
    sd_bus *bus = nullptr;
    Pump *pump = nullptr;
    std::vector<sd_bus_slot *> slots;
    std::string unique;
    std::string desktop_name;
    std::string desktop_path = kNullPath;
    std::vector<Listener> listeners;
    std::vector<KeyListener> key_listeners;
    bool embedded = false;
    bool embedding = false;      // an Embed call awaits its reply
    TimerId again = 0;           // registration once the lost registry is back
};

// Returned by reference, so that Connect can set the pointer and Disconnect and Closed can clear
// it. Null means there is no connection.
Connection *&C() {
    static Connection *connection = nullptr;
    return connection;
}

// "state-changed" and "StateChanged" alike: lower case, no dashes.
std::string Fold(std::string_view s) {
    // Both dashes and case must go here exactly as FoldsTo ignores them, or a stored pattern would
    // match no event.
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '-')
            out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits the pattern at its first two colons: "object:state-changed:focused" is stored as
// "object", "statechanged", "focused", and "focus:" as "focus" with two empty parts. Nothing is
// checked for duplicates, so a pattern registered twice has two entries.
void AddListener(const char *bus, const char *event) {
    Connection *c = C();
    if (!c || !bus || !event)
        return;
    Listener l;
    l.bus = bus;
    std::string_view e(event);
    std::size_t a = e.find(':');
    l.category = Fold(e.substr(0, a));
    if (a != std::string_view::npos) {
        std::string_view rest = e.substr(a + 1);
        std::size_t b = rest.find(':');
        l.member = Fold(rest.substr(0, b));
        if (b != std::string_view::npos)
            l.detail = Fold(rest.substr(b + 1));
    }
    c->listeners.push_back(std::move(l));
}

void DropListeners(const char *bus) {
    Connection *c = C();
    if (!c)
        return;
    std::erase_if(c->listeners, [&](const Listener &l) { return l.bus == bus; });
    // The count is compared because this runs for other programs leaving the bus too;
    // SetKeystrokeListeners is told only when a key listener really went.
    std::size_t before = c->key_listeners.size();
    std::erase_if(c->key_listeners, [&](const KeyListener &l) { return l.bus == bus; });
    if (before != c->key_listeners.size())
        SetKeystrokeListeners(int(c->key_listeners.size()));
}

int RegisteredEvents(sd_bus_message *reply, void *, sd_bus_error *) {
    return Guard("GetRegisteredEvents", 0, [&] {
        Connection *c = C();
        if (!c || sd_bus_message_is_method_error(reply, nullptr))
            return 0;
        // The reply is the full list, so it replaces what was there; adding to it would double the
        // entries when Register runs again. An error reply leaves the old list alone.
        c->listeners.clear();
        if (sd_bus_message_enter_container(reply, 'a', "(ss)") < 0)
            return 0;
        const char *bus = nullptr, *event = nullptr;
        while (sd_bus_message_read(reply, "(ss)", &bus, &event) > 0)
            AddListener(bus, event);
        return 0;
    });
}

int ListenerRegistered(sd_bus_message *m, void *, sd_bus_error *) {
    return Guard("EventListenerRegistered", 0, [&] {
        const char *bus = nullptr, *event = nullptr;
        if (sd_bus_message_read(m, "ss", &bus, &event) >= 0)
            AddListener(bus, event);
        return 0;
    });
}

int ListenerDeregistered(sd_bus_message *m, void *, sd_bus_error *) {
    return Guard("EventListenerDeregistered", 0, [&] {
        Connection *c = C();
        const char *bus = nullptr, *event = nullptr;
        if (!c || sd_bus_message_read(m, "ss", &bus, &event) < 0)
            return 0;
        // The registry removes every registration of bus under event.
        Listener gone;
        std::string_view e(event);
        std::size_t a = e.find(':');
        gone.category = Fold(e.substr(0, a));
        if (a != std::string_view::npos) {
            std::string_view rest = e.substr(a + 1);
            std::size_t b = rest.find(':');
            gone.member = Fold(rest.substr(0, b));
            if (b != std::string_view::npos)
                gone.detail = Fold(rest.substr(b + 1));
        }
        // A part missing from the event matches any value: "object:state-changed" also removes
        // this bus's "object:state-changed:focused", while "object:state-changed:focused" leaves a
        // plain "object:state-changed" in place.
        std::erase_if(c->listeners, [&](const Listener &l) {
            return l.bus == bus && (gone.category.empty() || l.category == gone.category) &&
                   (gone.member.empty() || l.member == gone.member) &&
                   (gone.detail.empty() || l.detail == gone.detail);
        });
        return 0;
    });
}

// (souua(iisi)u(bbb)): a keystroke listener, as the device event
// controller describes it.
bool ReadKeyListener(sd_bus_message *m, KeyListener *out) {
    // Both pointers point into the message, so the strings are copied to out before the caller
    // lets the message go. Entering the container gives 0 at the end of an array, which ends the
    // loop in KeystrokeListeners.
    const char *bus = nullptr, *path = nullptr;
    if (sd_bus_message_enter_container(m, 'r', "souua(iisi)u(bbb)") <= 0)
        return false;
    if (sd_bus_message_read(m, "so", &bus, &path) < 0)
        return false;
    // The fields not needed still have to be passed over: sd-bus refuses to leave a container that
    // has unread members, and the next array element could then not be entered.
    sd_bus_message_skip(m, "uua(iisi)u(bbb)");
    sd_bus_message_exit_container(m);
    out->bus = bus;
    out->path = path;
    return true;
}

int KeystrokeListeners(sd_bus_message *reply, void *, sd_bus_error *) {
    return Guard("GetKeystrokeListeners", 0, [&] {
        Connection *c = C();
        if (!c || sd_bus_message_is_method_error(reply, nullptr))
            return 0;
        c->key_listeners.clear();
        if (sd_bus_message_enter_container(reply, 'a', "(souua(iisi)u(bbb))") >= 0) {
            KeyListener l;
            while (ReadKeyListener(reply, &l))
                c->key_listeners.push_back(l);
        }
        // Told even when the list is empty: a count of 0 makes Consumed in Keys.cpp let keys
        // through without a bus call.
        SetKeystrokeListeners(int(c->key_listeners.size()));
        return 0;
    });
}

int KeystrokeListenerChanged(sd_bus_message *m, void *, sd_bus_error *) {
    return Guard("KeystrokeListener", 0, [&] {
        Connection *c = C();
        KeyListener l;
        if (!c || !ReadKeyListener(m, &l))
            return 0;
        // One handler serves both signals, so the member name decides between adding and removing.
        if (std::strcmp(sd_bus_message_get_member(m), "KeystrokeListenerRegistered") == 0) {
            c->key_listeners.push_back(l);
        } else {
            auto it = std::find_if(c->key_listeners.begin(), c->key_listeners.end(),
                                   [&](const KeyListener &k) {
                                       return k.bus == l.bus && k.path == l.path;
                                   });
            // Takes out a single entry, so a listener that registered twice is still counted once.
            if (it != c->key_listeners.end())
                c->key_listeners.erase(it);
        }
        SetKeystrokeListeners(int(c->key_listeners.size()));
        return 0;
    });
}

int Embedded(sd_bus_message *reply, void *, sd_bus_error *) {
    return Guard("Embed", 0, [&] {
        Connection *c = C();
        if (!c)
            return 0;
        // Cleared before the reply is looked at, so that a failed Embed does not block later
        // attempts by RegisterAgain or NameOwnerChanged.
        c->embedding = false;
        const char *name = nullptr, *path = nullptr;
        if (sd_bus_message_is_method_error(reply, nullptr) ||
            sd_bus_message_read(reply, "(so)", &name, &path) < 0) {
            const sd_bus_error *e = sd_bus_message_get_error(reply);
            Report("Embed", e && e->message ? e->message : "no desktop reference");
            return 0;
        }
        // The strings belong to the reply and are copied; DesktopName and DesktopPath hand out
        // these copies.
        c->desktop_name = name;
        c->desktop_path = path;
        c->embedded = true;
        return 0;
    });
}

// Registration: the listeners first, then the root given to the registry.
void Register() {
    // All three calls are asynchronous, and their replies arrive in RegisteredEvents,
    // KeystrokeListeners and Embedded. Nothing here waits for the registry.
    Connection *c = C();
    if (!c)
        return;
    // The bus assigns the unique name in its answer to Hello, which is why the first registration
    // waits for HelloDone. Embed below and the references in Emit need it.
    const char *unique = nullptr;
    if (sd_bus_get_unique_name(c->bus, &unique) >= 0 && unique)
        c->unique = unique;
    sd_bus_call_method_async(c->bus, nullptr, kRegistry, kRegistryPath,
                             "org.a11y.atspi.Registry", "GetRegisteredEvents",
                             RegisteredEvents, nullptr, "");
    sd_bus_call_method_async(c->bus, nullptr, kRegistry, kDecPath,
                             "org.a11y.atspi.DeviceEventController", "GetKeystrokeListeners",
                             KeystrokeListeners, nullptr, "");
    // embedding is set only if the call was queued; otherwise no reply would come to clear it.
    if (sd_bus_call_method_async(c->bus, nullptr, kRegistry, kRootPath, "org.a11y.atspi.Socket",
                                 "Embed", Embedded, nullptr, "(so)", c->unique.c_str(),
                                 kRootPath) >= 0)
        c->embedding = true;
}

void RegisterAgain(XtPointer, XtIntervalId *) {
    Guard("register", 0, [] {
        Connection *c = C();
        if (!c)
            return 0;
        // The timer has fired and its id is spent. Zero lets NameOwnerChanged start another and
        // keeps Closed and Disconnect from cancelling a dead one.
        c->again = 0;
        // The registry may have come back during the delay and been dealt with by NameOwnerChanged
        // already.
        if (!c->embedded && !c->embedding) {
            Register(); // starts the registry again where the bus can
            if (c->pump)
                c->pump->Arm();
        }
        return 0;
    });
}

// Runs on the local Connected signal that Connect asked for, the earliest point at which the
// unique name is known.
int HelloDone(sd_bus_message *, void *, sd_bus_error *) {
    return Guard("Connected", 0, [] {
        Register();
        return 0;
    });
}

// A new registry (it restarted): register again.  A listener that left
// takes its registrations along.
int NameOwnerChanged(sd_bus_message *m, void *, sd_bus_error *) {
    return Guard("NameOwnerChanged", 0, [&] {
        const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
        if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0)
            return 0;
        Connection *c = C();
        if (!c)
            return 0;
        if (std::strcmp(name, kRegistry) == 0) {
            // An empty owner means none. From ":1.5" to "" the registry is gone and a timer of 500
            // ms is set; from "" to ":1.9" it is back and Register runs at once; from ":1.5" to
            // ":1.9" both hold, so the old state is cleared before registering.
            bool gone = old_owner && *old_owner;
            bool back = new_owner && *new_owner;
            if (gone) {
                // The registry went: its listeners and our place in it too.
                c->listeners.clear();
                c->key_listeners.clear();
                // Without listeners keys need not be offered to the bus; the new registry's reply
                // sets the count again.
                SetKeystrokeListeners(0);
                c->embedded = false;
            }
            // A registry started by our own Embed answers that Embed.
            if (back && !c->embedding && !c->embedded)
                Register();
            else if (!back && !c->again)
                c->again = Later(500, RegisterAgain, nullptr);
            return 0;
        }
        if (old_owner && *old_owner && (!new_owner || !*new_owner))
            DropListeners(old_owner);
        return 0;
    });
}

// The pump reports here that the connection has ended. Unlike Disconnect it sends no Unembed, as
// there is no one left to read it.
void Closed(Pump *) {
    Connection *c = C();
    if (!c)
        return;
    // Cleared first, so that Bus(), Emit and the handlers find no connection while the rest is
    // taken down, and so that BusLost runs with the old one already out of reach.
    C() = nullptr;
    Cancel(c->again);
    for (sd_bus_slot *slot : c->slots)
        sd_bus_slot_unref(slot);
    SetKeystrokeListeners(0);
    // The pump is inside its own call: freed from the loop.
    Soon(
        [](XtPointer client, XtIntervalId *) {
            auto *old = static_cast<Connection *>(client);
            delete old->pump;
            sd_bus_flush_close_unref(old->bus);
            delete old;
        },
        c);
    BusLost();
}

} // namespace

// True means that the connection has been started or was there already, not that the registry
// knows the program: that comes later, through HelloDone and Embedded. On false nothing is left
// behind.
bool Connect(const std::string &address) {
    if (C())
        return true;
    sd_bus *bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return false;
    // Trusted: the accessibility bus admits the user's own processes only,
    // and sd-bus would otherwise ask the bus daemon, waiting, who sent each
    // call.
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_set_trusted(bus, 1) < 0 ||
        sd_bus_set_connected_signal(bus, 1) < 0 || sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return false;
    }
    auto *c = new Connection;
    c->bus = bus;
    // Set before RegisterInterfaces, so Bus() already answers during that call; the failure branch
    // takes it back before freeing c.
    C() = c;
    if (!RegisterInterfaces(bus)) {
        C() = nullptr;
        sd_bus_unref(bus);
        delete c;
        return false;
    }
    // Adds a match without waiting for the bus daemon. A match that fails is left out and the
    // connection goes on without it; the slots kept here are released by Disconnect or Closed.
    auto add = [&](const char *sender, const char *path, const char *interface,
                   const char *member, sd_bus_message_handler_t handler) {
        sd_bus_slot *slot = nullptr;
        if (sd_bus_match_signal_async(bus, &slot, sender, path, interface, member, handler,
                                      nullptr, nullptr) >= 0)
            c->slots.push_back(slot);
    };
    add(kRegistry, kRegistryPath, "org.a11y.atspi.Registry", "EventListenerRegistered",
        ListenerRegistered);
    add(kRegistry, kRegistryPath, "org.a11y.atspi.Registry", "EventListenerDeregistered",
        ListenerDeregistered);
    add(kRegistry, kDecPath, "org.a11y.atspi.DeviceEventListener",
        "KeystrokeListenerRegistered", KeystrokeListenerChanged);
    add(kRegistry, kDecPath, "org.a11y.atspi.DeviceEventListener",
        "KeystrokeListenerDeregistered", KeystrokeListenerChanged);
    add("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameOwnerChanged", NameOwnerChanged);
    sd_bus_slot *slot = nullptr;
    // sd-bus makes this signal itself, inside the process, when Hello has been answered. Without
    // this match Register would not get its first call.
    if (sd_bus_match_signal(bus, &slot, nullptr, "/org/freedesktop/DBus/Local",
                            "org.freedesktop.DBus.Local", "Connected", HelloDone,
                            nullptr) >= 0)
        c->slots.push_back(slot);
    c->pump = new Pump(bus);
    c->pump->on_closed = Closed;
    // Contexts that exist already are added here, since the pump has only just been made.
    for (XtAppContext app : Contexts())
        c->pump->AddContext(app);
    StartObserving();
    return true;
}

void Disconnect() {
    Connection *c = C();
    if (!c)
        return;
    StopObserving();
    // Only a root that was embedded is withdrawn. The call asks for no reply, because the
    // connection is closed below before one could be read.
    if (c->embedded) {
        sd_bus_message *m = nullptr;
        if (sd_bus_message_new_method_call(c->bus, &m, kRegistry, kRootPath,
                                           "org.a11y.atspi.Socket", "Unembed") >= 0 &&
            sd_bus_message_append(m, "(so)", c->unique.c_str(), kRootPath) >= 0) {
            sd_bus_message_set_expect_reply(m, 0);
            sd_bus_send(c->bus, m, nullptr);
        }
        sd_bus_message_unref(m);
    }
    // From here on Bus(), BusPump() and Emit see no connection, so nothing can reach the pump or
    // bus while they are deleted.
    C() = nullptr;
    Cancel(c->again);
    for (sd_bus_slot *slot : c->slots)
        sd_bus_slot_unref(slot);
    delete c->pump;
    // Writes out what is still queued, the Unembed among it, before closing.
    sd_bus_flush_close_unref(c->bus);
    delete c;
}

sd_bus *Bus() { return C() ? C()->bus : nullptr; }
Pump *BusPump() { return C() ? C()->pump : nullptr; }

// The reference points into the connection and is good only until that is freed; without a
// connection it names a static empty string. DesktopName and DesktopPath work alike.
const std::string &UniqueName() {
    static const std::string none;
    return C() ? C()->unique : none;
}
const std::string &DesktopName() {
    static const std::string none;
    return C() ? C()->desktop_name : none;
}
const std::string &DesktopPath() {
    static const std::string null_path = kNullPath;
    return C() ? C()->desktop_path : null_path;
}

// A cheap first test, for callers that would otherwise gather data for an event nobody hears.
bool AnyListener() { return C() && !C()->listeners.empty(); }
bool KeyListeners() { return C() && !C()->key_listeners.empty(); }

// Whether raw ("StateChanged", "state-changed") folds to folded
// ("statechanged"), without a string made for it: asked at every event.
bool FoldsTo(std::string_view raw, std::string_view folded) {
    // j counts the characters matched in folded. For "state-changed" the dash is skipped and j
    // ends at 12, the length of "statechanged"; for "state" it stops at 5, so a mere beginning
    // does not match.
    std::size_t j = 0;
    for (char c : raw) {
        if (c == '-')
            continue;
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (j >= folded.size() || folded[j] != c)
            return false;
        ++j;
    }
    return j == folded.size();
}

// True as soon as one listener's filled parts all match. A listener for "object:state-changed"
// hears the detail "focused", but one for "object:state-changed:focused" does not hear an event
// whose detail is empty.
bool Listening(std::string_view category, std::string_view member, std::string_view detail) {
    Connection *c = C();
    if (!c || c->listeners.empty())
        return false;
    for (const Listener &l : c->listeners) {
        if (!l.category.empty() && !FoldsTo(category, l.category))
            continue;
        if (!l.member.empty() && !FoldsTo(member, l.member))
            continue;
        if (!l.detail.empty() && !FoldsTo(detail, l.detail))
            continue;
        return true;
    }
    return false;
}

// Builds the AT-SPI event body: detail, two integers, a variant and a dictionary. r carries the
// first failure past the remaining steps, so a half-built message is released and not sent.
// Whether anyone listens is not asked here; that is for Listening.
void Emit(const char *path, const char *interface, const char *member, const char *detail,
          int detail1, int detail2, const Any &any) {
    Connection *c = C();
    if (!c)
        return;
    sd_bus_message *m = nullptr;
    int r = sd_bus_message_new_signal(c->bus, &m, path, interface, member);
    if (r >= 0)
        r = sd_bus_message_append(m, "sii", detail, detail1, detail2);
    if (r >= 0) {
        switch (any.kind) {
        case Any::Int:
            r = sd_bus_message_append(m, "v", "i", any.i);
            break;
        case Any::String:
            r = sd_bus_message_append(m, "v", "s", any.s.c_str());
            break;
        // An object reference is a bus name with a path, so any.s must hold the path of one of
        // this program's own objects.
        case Any::Ref:
            r = sd_bus_message_append(m, "v", "(so)", c->unique.c_str(), any.s.c_str());
            break;
        }
    }
    // The dictionary of properties stays empty but must be there, as it is part of the signature.
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0)
        r = sd_bus_message_close_container(m);
    if (r >= 0)
        sd_bus_send(c->bus, m, nullptr);
    sd_bus_message_unref(m);
}

void Flush() {
    // While the pump is processing it is left alone; otherwise it is armed for what Emit has
    // queued.
    if (Pump *pump = BusPump())
        if (!pump->processing())
            pump->Arm();
}

} // namespace vok::a11y
