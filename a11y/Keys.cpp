// libVokA11y: the program's key events shown to the screen reader before
// Xt dispatches them.  A screen reader other than GTK 4's hears keys only
// this way: the registry's device event controller passes each to its
// keystroke listeners (NotifyListenersSync), and a key a listener consumed
// (one of the screen reader's own commands) does not reach the program.
//
// The call waits for the reply for a short while at most, answering the
// bus's other requests meanwhile (the screen reader asks about the focused
// widget as it handles the key).  A listener that let a key time out is
// told the next keys without waiting, until it answers again: a slow or
// dead screen reader costs the program one wait, not one per key.

#include "Bridge.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace vok::a11y {

namespace {

constexpr std::uint64_t kWaitUs = 400000; // 0.4 s

struct Dispatchers {
    Display *display;
    XtEventDispatchProc press, release;
};

std::vector<Dispatchers> dispatchers;
int listeners = 0;
bool unanswered = false; // the last notification timed out

struct Pending {
    bool answered = false;
    bool consumed = false;
};

int Answer(sd_bus_message *reply, void *userdata, sd_bus_error *) {
    return Guard("NotifyListenersSync", 0, [&] {
        auto *pending = static_cast<Pending *>(userdata);
        int consumed = 0;
        if (!sd_bus_message_is_method_error(reply, nullptr))
            sd_bus_message_read(reply, "b", &consumed);
        if (pending) {
            pending->answered = true;
            pending->consumed = consumed;
        }
        unanswered = false;
        return 0;
    });
}

// The key's text for the screen reader: its characters when it types
// some, else the keysym's name ("Down", "Tab").
void KeyText(XKeyEvent *event, KeySym *keysym, std::string *text, bool *is_text) {
    char buffer[32] = {};
    XKeyEvent copy = *event;
    copy.type = KeyPress; // XLookupString gives the text of releases too
    int n = XLookupString(&copy, buffer, sizeof buffer - 1, keysym, nullptr);
    *is_text = false;
    text->clear();
    if (n > 0) {
        std::string latin1(buffer, std::size_t(n));
        bool printable = std::all_of(latin1.begin(), latin1.end(), [](char c) {
            auto u = static_cast<unsigned char>(c);
            return u >= 0x20 && u != 0x7F;
        });
        if (printable) {
            // XLookupString's text is Latin-1; keysyms beyond it carry
            // their code point.
            if (*keysym >= 0x01000100 && *keysym <= 0x0110FFFF)
                *text = Encode(std::u32string(1, char32_t(*keysym - 0x01000000)));
            else
                for (unsigned char c : latin1)
                    *text += Encode(std::u32string(1, char32_t(c)));
            *is_text = true;
            return;
        }
    } else if (*keysym >= 0x01000100 && *keysym <= 0x0110FFFF) {
        *text = Encode(std::u32string(1, char32_t(*keysym - 0x01000000)));
        *is_text = true;
        return;
    }
    const char *name = *keysym != NoSymbol ? XKeysymToString(*keysym) : nullptr;
    *text = name ? name : "";
}

bool Done(void *data) { return static_cast<Pending *>(data)->answered; }

// True when a listener consumed the key.
bool Consumed(XEvent *event) {
    sd_bus *bus = Bus();
    Pump *pump = BusPump();
    if (!bus || !pump || pump->processing() || listeners == 0)
        return false;
    XKeyEvent *key = &event->xkey;
    KeySym keysym = NoSymbol;
    std::string text;
    bool is_text = false;
    KeyText(key, &keysym, &text, &is_text);
    sd_bus_message *call = nullptr;
    int r = sd_bus_message_new_method_call(bus, &call, "org.a11y.atspi.Registry",
                                           "/org/a11y/atspi/registry/deviceeventcontroller",
                                           "org.a11y.atspi.DeviceEventController",
                                           "NotifyListenersSync");
    if (r >= 0)
        r = sd_bus_message_append(call, "(uinnisb)", std::uint32_t(event->type == KeyPress ? 0 : 1),
                                  std::int32_t(keysym), std::int16_t(key->keycode),
                                  std::int16_t(key->state & 0xFFFF), std::int32_t(key->time),
                                  text.c_str(), int(is_text));
    if (r < 0) {
        sd_bus_message_unref(call);
        return false;
    }
    if (unanswered) {
        // Told, not waited for; its answer ends the quiet spell.
        sd_bus_call_async(bus, nullptr, call, Answer, nullptr, 0);
        sd_bus_message_unref(call);
        pump->Arm();
        return false;
    }
    Pending pending;
    sd_bus_slot *slot = nullptr;
    r = sd_bus_call_async(bus, &slot, call, Answer, &pending, 0);
    sd_bus_message_unref(call);
    if (r < 0)
        return false;
    bool answered = pump->ProcessUntil(Done, &pending, kWaitUs);
    if (!answered) {
        unanswered = true;
        // The slot goes, and with it the pointer to pending; the late
        // answer then finds no one to tell.
    }
    sd_bus_slot_unref(slot);
    return answered && pending.consumed;
}

Boolean Dispatch(XEvent *event) {
    auto it = std::find_if(dispatchers.begin(), dispatchers.end(),
                           [&](const Dispatchers &d) { return d.display == event->xany.display; });
    if (it == dispatchers.end())
        return XtDispatchEventToWidget(XtWindowToWidget(event->xany.display, event->xany.window),
                                       event);
    XtEventDispatchProc next = event->type == KeyPress ? it->press : it->release;
    bool consumed = false;
    Guard("key", 0, [&] {
        consumed = Consumed(event);
        return 0;
    });
    if (consumed)
        return True;
    return next(event);
}

} // namespace

void WatchKeys(Display *dpy) {
    if (std::any_of(dispatchers.begin(), dispatchers.end(),
                    [&](const Dispatchers &d) { return d.display == dpy; }))
        return;
    Dispatchers d{dpy, nullptr, nullptr};
    d.press = XtSetEventDispatcher(dpy, KeyPress, Dispatch);
    d.release = XtSetEventDispatcher(dpy, KeyRelease, Dispatch);
    dispatchers.push_back(d);
}

void ForgetKeys(Display *dpy) {
    std::erase_if(dispatchers, [&](const Dispatchers &d) { return d.display == dpy; });
}

void SetKeystrokeListeners(int count) {
    listeners = count;
    if (count == 0)
        unanswered = false;
}

} // namespace vok::a11y
