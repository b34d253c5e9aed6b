// libVokA11y: VokA11yInitialize, the rules that turn the bridge on, the
// session bus it asks, and the buses on the Xt event loop.

#include "Bridge.h"

#include <Vok/VokA11y.h>

#include "../src/LocksI.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <poll.h>

namespace vok::a11y {

// Runs inside Guard's catch blocks, and Guard is noexcept, so an exception leaving here would end
// the process.
void Report(const char *where, const char *what) noexcept {
    std::fprintf(stderr, "VokA11y: %s: %s\n", where, what);
}

// ---------------------------------------------------------------- Pump

Pump::Pump(sd_bus *bus) : bus_(sd_bus_ref(bus)) {}

// The Xt sources carry this object as their client data, so they must go before its memory does.
// The unref then gives back the reference the constructor took, and the caller's own reference is
// untouched.
Pump::~Pump() {
    Disarm();
    sd_bus_unref(bus_);
}

// A context already watched is left alone, so a repeated call cannot register the descriptor
// twice. Arm then gives the new entry its sources at once.
void Pump::AddContext(XtAppContext app) {
    for (const Watch &w : watches_)
        if (w.app == app)
            return;
    watches_.push_back(Watch{app});
    Arm();
}

// The Watch holds the only copy of the source ids, so the sources are removed before it is erased.
// The erase invalidates the iterator, hence the immediate return.
void Pump::RemoveContext(XtAppContext app) {
    for (auto it = watches_.begin(); it != watches_.end(); ++it) {
        if (it->app != app)
            continue;
        if (it->read)
            XtRemoveInput(it->read);
        if (it->write)
            XtRemoveInput(it->write);
        if (it->timer)
            XtRemoveTimeOut(it->timer);
        watches_.erase(it);
        return;
    }
}

// Takes the sources away but keeps the entries, so a later Arm can put them back for the same
// contexts. An id of 0 and a deadline of UINT64_MAX both mean nothing is installed.
void Pump::Disarm() {
    for (Watch &w : watches_) {
        if (w.read)
            XtRemoveInput(w.read);
        if (w.write)
            XtRemoveInput(w.write);
        if (w.timer)
            XtRemoveTimeOut(w.timer);
        w.read = w.write = 0;
        w.timer = 0;
        w.until = UINT64_MAX;
    }
}

void Pump::Arm() {
    if (closed_)
        return;
    if (processing_)
        return; // Run arms once sd_bus_process is done
    // sd-bus is asked afresh each time, since the events and the deadline it wants change with
    // what is queued and which calls await a reply.
    int fd = sd_bus_get_fd(bus_);
    int events = sd_bus_get_events(bus_);
    std::uint64_t until = UINT64_MAX;
    if (sd_bus_get_timeout(bus_, &until) < 0)
        until = UINT64_MAX;
    if (fd < 0 || events < 0) {
        Disarm();
        return;
    }
    // Called after every event sent: only what changed is changed.
    for (Watch &w : watches_) {
        if (!w.read)
            w.read = XtAppAddInput(w.app, fd, XtPointer(XtInputReadMask), ReadProc, this);
        // The write source exists only while sd-bus wants to write. A socket is nearly always
        // writable, so a permanent one would wake the loop without end.
        bool want_write = events & POLLOUT;
        if (want_write && !w.write)
            w.write = XtAppAddInput(w.app, fd, XtPointer(XtInputWriteMask), WriteProc, this);
        else if (!want_write && w.write) {
            XtRemoveInput(w.write);
            w.write = 0;
        }
        // Nothing to do when the deadline is the same and a timer stands for it, or when there is
        // none. After a timer has fired its id is 0, so an unchanged finite deadline is armed
        // again.
        if (until == w.until && (w.timer || until == UINT64_MAX))
            continue;
        if (w.timer) {
            XtRemoveTimeOut(w.timer);
            w.timer = 0;
        }
        w.until = until;
        if (until != UINT64_MAX) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // The deadline from sd-bus is an absolute CLOCK_MONOTONIC time in microseconds, so the
            // current time must come from the same clock in the same unit.
            std::uint64_t now_us = std::uint64_t(now.tv_sec) * 1000000u + now.tv_nsec / 1000;
            // Rounds up to whole milliseconds: 1500 us left gives (1500 + 999) / 1000 = 2 ms.
            // Rounding down would wake the loop before the deadline with nothing to do. A deadline
            // already past gives 0, which also keeps the unsigned subtraction from wrapping.
            unsigned long delay = until > now_us ? (until - now_us + 999) / 1000 : 0;
            w.timer = XtAppAddTimeOut(w.app, delay, TimerProc, this);
        }
    }
}

void Pump::Run() {
    if (closed_)
        return;
    if (processing_) {
        // A nested event loop inside a call of ours (an application's
        // callback that runs one): the connection waits for the outer call
        // to end, which arms again, instead of waking this loop forever.
        Disarm();
        return;
    }
    // While this is set, Arm returns at once and a nested Run or ProcessUntil does not enter
    // sd_bus_process. Handlers may therefore queue messages freely, and the Arm at the end sees
    // the final result.
    processing_ = true;
    for (;;) {
        // A positive result means progress was made and more may wait. The loop goes on to 0
        // because messages already read into sd-bus's own queue would not make the descriptor
        // readable again.
        int r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            closed_ = true;
            break;
        }
        if (r == 0)
            break;
    }
    processing_ = false;
    // Processing can end without an error on a connection that has closed meanwhile, so the state
    // is asked for as well.
    if (!closed_ && !sd_bus_is_open(bus_))
        closed_ = true;
    if (closed_) {
        Disarm();
        // The callback comes last, with the watches gone, and nothing touches the pump after it.
        // closed_ is never reset: a new connection needs a new Pump.
        if (on_closed)
            on_closed(this);
        return;
    }
    Arm();
}

// Blocks the calling thread without running the Xt loop. Called from inside a bus handler it
// returns false at once, because processing_ is set, whatever done would say.
bool Pump::ProcessUntil(bool (*done)(void *), void *data, std::uint64_t timeout_us) {
    if (closed_ || processing_)
        return false;
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return std::uint64_t(t.tv_sec) * 1000000u + std::uint64_t(t.tv_nsec) / 1000;
    };
    std::uint64_t deadline = now() + timeout_us;
    processing_ = true;
    bool ok = false;
    for (;;) {
        // Tested before any waiting and again after each processing step, so a condition that
        // already holds succeeds even with a timeout of 0.
        if (done(data)) {
            ok = true;
            break;
        }
        int r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            closed_ = true;
            break;
        }
        // The deadline is looked at only when nothing is left to process, so messages already
        // queued are handled even if the time has run out.
        if (r > 0)
            continue;
        std::uint64_t t = now();
        if (t >= deadline)
            break;
        // t is below the deadline here, so the unsigned difference cannot wrap. The wait ends
        // early when the connection has traffic, and the loop then processes it.
        if (sd_bus_wait(bus_, deadline - t) < 0) {
            closed_ = true;
            break;
        }
    }
    processing_ = false;
    if (closed_) {
        Disarm();
        if (on_closed)
            on_closed(this);
        return false;
    }
    Arm();
    return ok;
}

void Pump::ReadProc(XtPointer client, int *, XtInputId *) {
    Guard("input", 0, [&] {
        static_cast<Pump *>(client)->Run();
        return 0;
    });
}

void Pump::WriteProc(XtPointer client, int *, XtInputId *) {
    Guard("output", 0, [&] {
        static_cast<Pump *>(client)->Run();
        return 0;
    });
}

// Xt drops a timeout as it fires, so the id is cleared before Run. Otherwise Arm or Disarm would
// pass a dead id to XtRemoveTimeOut.
void Pump::TimerProc(XtPointer client, XtIntervalId *id) {
    Guard("timeout", 0, [&] {
        auto *pump = static_cast<Pump *>(client);
        for (Watch &w : pump->watches_)
            if (w.timer == *id)
                w.timer = 0;
        pump->Run();
        return 0;
    });
}

namespace {

// ---------------------------------------------------------------- state

enum class State { Off, Asking, Connecting, On };

// One pending Later call. xt is 0 as long as app is null; ArmTimer sets the two together.
struct Timer {
    TimerId id = 0;
    XtAppContext app = nullptr; // null: waiting for a context
    XtIntervalId xt = 0;
    unsigned long delay = 0;
    XtTimerCallbackProc proc = nullptr;
    XtPointer client = nullptr;
};

// The context is stored beside the display so that DisplayClosing and DropContext can match on it
// without asking Xt about a display that is going.
struct Followed {
    Display *display;
    XtAppContext app;
};

// The shared state of all the callbacks below. Off means no attempt is under way, Asking waits for
// the org.a11y.Status reply, Connecting covers the search for an address and the pauses between
// tries, and On follows a successful Connect.
struct Bridge {
    std::vector<XtAppContext> contexts;
    std::vector<Followed> followed;
    std::vector<Timer> timers;
    TimerId next_timer = 1;
    State state = State::Off;
    bool forced = false;           // VOK_ACCESSIBILITY=1
    // This reference is the bridge's own; the pump holds a second one, so either can be released
    // first.
    sd_bus *session = nullptr;
    Pump *session_pump = nullptr;
    sd_bus_slot *status_match = nullptr;
    sd_bus_slot *status_call = nullptr;
    sd_bus_slot *address_call = nullptr;
    // 0 when no reconnect is pending. BusLost relies on this to keep at most one.
    TimerId retry = 0;
    unsigned long retry_delay = 500;
    bool exit_hook = false;
};

// Lives as long as the process: Xt may call the bridge's callbacks up to
// the end.
Bridge &B() {
    static Bridge *bridge = new Bridge;
    return *bridge;
}

// The whole value must match, and an unset variable matches nothing: "10" or an empty string does
// not count as "1".
bool EnvIs(const char *name, const char *value) {
    const char *v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

// Checked before anything else in VokA11yInitialize, so NO_AT_BRIDGE=1 wins even over
// VOK_ACCESSIBILITY=1.
bool TurnedOff() { return EnvIs("NO_AT_BRIDGE", "1") || EnvIs("VOK_ACCESSIBILITY", "0"); }

void FindAddress();

// Every way of finding an address ends here. Success puts the retry delay back to its start, so a
// later loss is first retried after 500 ms; failure goes through BusLost like any other loss.
void Connected(const std::string &address) {
    Bridge &b = B();
    if (Connect(address)) {
        b.state = State::On;
        b.retry_delay = 500;
    } else {
        BusLost();
    }
}

// The AT_SPI_BUS property of the first display's root window.
std::string RootWindowAddress() {
    for (Display *dpy : Displays()) {
        // True asks for an existing atom only: None means no client has ever named this property
        // on the server, and none is created by asking.
        Atom property = XInternAtom(dpy, "AT_SPI_BUS", True);
        if (property == None)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        // The length counts 32-bit units, so up to 4096 * 4 = 16384 bytes of the value are read.
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), property, 0, 4096, False,
                               AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            std::string address;
            // Only 8-bit data is text, and count is then its length in bytes. Any other format
            // leaves the address empty, and the search goes on with the next display. The data is
            // freed either way.
            if (format == 8)
                address.assign(reinterpret_cast<char *>(data), count);
            XFree(data);
            if (!address.empty())
                return address;
        }
    }
    return {};
}

int AddressReply(sd_bus_message *reply, void *, sd_bus_error *) {
    return Guard("GetAddress", 0, [&] {
        Bridge &b = B();
        b.address_call = sd_bus_slot_unref(b.address_call);
        const char *address = nullptr;
        // An empty address counts as a failure too. On success the text still belongs to the
        // reply; Connected takes a std::string, so it gets a copy of its own.
        if (sd_bus_message_is_method_error(reply, nullptr) ||
            sd_bus_message_read(reply, "s", &address) < 0 || !address || !*address) {
            // No accessibility bus now: perhaps later.
            BusLost();
            return 0;
        }
        Connected(address);
        return 0;
    });
}

// The accessibility bus's address: the environment, the root window, then
// the bus launcher on the session bus (never started for us).
void FindAddress() {
    Bridge &b = B();
    b.state = State::Connecting;
    if (const char *env = std::getenv("AT_SPI_BUS_ADDRESS"); env && *env) {
        Connected(env);
        return;
    }
    std::string address = RootWindowAddress();
    if (!address.empty()) {
        Connected(address);
        return;
    }
    if (!b.session) {
        BusLost();
        return;
    }
    sd_bus_message *call = nullptr;
    if (sd_bus_message_new_method_call(b.session, &call, "org.a11y.Bus", "/org/a11y/bus",
                                       "org.a11y.Bus", "GetAddress") < 0) {
        BusLost();
        return;
    }
    // With no launcher running, the call comes back as an error, and AddressReply turns that into
    // a later retry.
    sd_bus_message_set_auto_start(call, 0);
    // Releasing the slot of an earlier call that is still open cancels it, so only the newest
    // question can reach AddressReply.
    b.address_call = sd_bus_slot_unref(b.address_call);
    int r = sd_bus_call_async(b.session, &b.address_call, call, AddressReply, nullptr, 0);
    sd_bus_message_unref(call);
    // Once queued, the call needs a write source to get out from the loop, hence the Arm below. If
    // this runs inside Run, that Arm does nothing and Run arms at its end.
    if (r < 0)
        BusLost();
    else
        b.session_pump->Arm();
}

// IsEnabled or ScreenReaderEnabled among org.a11y.Status's properties.
bool StatusEnabled(sd_bus_message *m) {
    bool enabled = false;
    // The reader must stand at an a{sv} dictionary. Both callers see to that: a GetAll reply
    // begins with one, and StatusChanged has already read the interface name before it.
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0)
        return false;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char *name = nullptr;
        if (sd_bus_message_read(m, "s", &name) < 0)
            return enabled;
        // An int, not a bool: sd-bus stores a D-Bus boolean as an int and would write past a
        // smaller variable.
        int value = 0;
        // Other names, and a value that is not a boolean, fall through to the skip. The value must
        // be consumed one way or the other, since an entry can be left only at its end.
        if ((std::strcmp(name, "IsEnabled") == 0 || std::strcmp(name, "ScreenReaderEnabled") == 0) &&
            sd_bus_message_read(m, "v", "b", &value) >= 0) {
            enabled = enabled || value;
        } else if (sd_bus_message_skip(m, "v") < 0) {
            return enabled;
        }
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    return enabled;
}

int StatusReply(sd_bus_message *reply, void *, sd_bus_error *) {
    return Guard("org.a11y.Status", 0, [&] {
        Bridge &b = B();
        b.status_call = sd_bus_slot_unref(b.status_call);
        // An answer counts only while the question is open; if the state has moved on meanwhile,
        // it must not be set back.
        if (b.state != State::Asking)
            return 0;
        if (!sd_bus_message_is_method_error(reply, nullptr) && StatusEnabled(reply))
            FindAddress();
        else
            b.state = State::Off; // until the status changes
        return 0;
    });
}

// PropertiesChanged of org.a11y.Status: a screen reader started later.
int StatusChanged(sd_bus_message *m, void *, sd_bus_error *) {
    return Guard("org.a11y.Status changed", 0, [&] {
        Bridge &b = B();
        const char *interface = nullptr;
        // The signal's first argument names the interface whose properties changed, and the match
        // does not filter on it.
        if (sd_bus_message_read(m, "s", &interface) < 0 || !interface ||
            std::strcmp(interface, "org.a11y.Status") != 0)
            return 0;
        // Only turns the bridge on. A change to false has no effect here, and a bridge already
        // asking, connecting or on is not started again.
        if (StatusEnabled(m) && b.state == State::Off)
            FindAddress();
        return 0;
    });
}

// Needs an open session. A failure to send goes to Off and not to BusLost, so no retry timer
// starts; a later status signal or VokA11yInitialize call can begin anew.
void AskStatus() {
    Bridge &b = B();
    b.state = State::Asking;
    sd_bus_message *call = nullptr;
    if (sd_bus_message_new_method_call(b.session, &call, "org.a11y.Bus", "/org/a11y/bus",
                                       "org.freedesktop.DBus.Properties", "GetAll") < 0 ||
        sd_bus_message_append(call, "s", "org.a11y.Status") < 0) {
        // The unref accepts null, so this one branch serves both a message that was never made and
        // one that could not be filled.
        sd_bus_message_unref(call);
        b.state = State::Off;
        return;
    }
    sd_bus_message_set_auto_start(call, 0);
    int r = sd_bus_call_async(b.session, &b.status_call, call, StatusReply, nullptr, 0);
    sd_bus_message_unref(call);
    if (r < 0)
        b.state = State::Off;
}

void SessionClosed(Pump *) {
    Bridge &b = B();
    // The slots go first, while the bus is still there, so no reply or signal can reach the
    // handlers any more.
    b.status_match = sd_bus_slot_unref(b.status_match);
    b.status_call = sd_bus_slot_unref(b.status_call);
    b.address_call = sd_bus_slot_unref(b.address_call);
    // The pump is inside its own call: free it from the loop.
    Pump *old = b.session_pump;
    sd_bus *bus = b.session;
    // Cleared before anything else runs, so FindAddress and OpenSession see that there is no
    // session and do not use the dying one.
    b.session_pump = nullptr;
    b.session = nullptr;
    Soon(
        [](XtPointer client, XtIntervalId *) { delete static_cast<Pump *>(client); }, old);
    // Gives back the bridge's own reference. The pump's keeps the bus object alive until the timer
    // deletes the pump, as Run or ProcessUntil is still on the stack.
    sd_bus_unref(bus);
    // The reply will not come now. In Off, the next VokA11yInitialize opens a new session and asks
    // again.
    if (b.state == State::Asking)
        b.state = State::Off;
}

// The session bus: never started for us (sd-bus has no autolaunch).
bool OpenSession() {
    Bridge &b = B();
    if (b.session)
        return true;
    // sd_bus_open_user finds the bus through one of these two variables, so without both there is
    // nothing to try.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !std::getenv("XDG_RUNTIME_DIR"))
        return false;
    sd_bus *bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return false;
    b.session = bus;
    b.session_pump = new Pump(bus);
    b.session_pump->on_closed = SessionClosed;
    // Queued before AskStatus sends its question, so a change that follows the answer is not
    // missed. The slot keeps the match in place until SessionClosed releases it.
    sd_bus_match_signal_async(bus, &b.status_match, "org.a11y.Bus", "/org/a11y/bus",
                              "org.freedesktop.DBus.Properties", "PropertiesChanged",
                              StatusChanged, nullptr, nullptr);
    for (XtAppContext app : b.contexts)
        b.session_pump->AddContext(app);
    return true;
}

void FireTimer(XtPointer key, XtIntervalId *xt) {
    Guard("timer", 0, [&] {
        Bridge &b = B();
        // The client data is the timer's id, not its address: the vector moves its elements as it
        // grows and shrinks. An id no longer listed is ignored.
        const auto id = static_cast<TimerId>(reinterpret_cast<std::uintptr_t>(key));
        auto it = std::find_if(b.timers.begin(), b.timers.end(),
                               [&](const Timer &t) { return t.id == id; });
        if (it == b.timers.end())
            return 0;
        // Copied out and erased before the call, because proc may itself use Later or Cancel,
        // which change the vector. It also makes the id dead by the time proc runs.
        const Timer timer = *it;
        b.timers.erase(it);
        timer.proc(timer.client, xt);
        return 0;
    });
}

// On the first context, or waiting for one.
void ArmTimer(Timer &t) {
    Bridge &b = B();
    t.app = b.contexts.empty() ? nullptr : b.contexts.front();
    t.xt = t.app ? XtAppAddTimeOut(t.app, t.delay, FireTimer,
                                   reinterpret_cast<XtPointer>(static_cast<std::uintptr_t>(t.id)))
                 : 0;
}

// The timers of a context that goes move to another (their delays anew),
// or wait for one.
void MoveTimers(XtAppContext gone) {
    // DropContext has already taken the context off the list, so ArmTimer cannot choose it again.
    for (Timer &t : B().timers) {
        if (t.app != gone)
            continue;
        if (t.xt)
            XtRemoveTimeOut(t.xt);
        ArmTimer(t);
    }
}

void ArmWaitingTimers() {
    for (Timer &t : B().timers)
        if (!t.app)
            ArmTimer(t);
}

// The context's last display closes: nothing of the bridge's stays on the
// context, which may go next (XtDestroyApplicationContext closes its
// displays first, then frees it).
void DropContext(XtAppContext app) {
    // The context leaves the list first: MoveTimers takes the front of that list as the new home.
    // Both pumps then drop their sources there while the context still exists.
    Bridge &b = B();
    std::erase(b.contexts, app);
    std::erase_if(b.followed, [&](const Followed &f) { return f.app == app; });
    if (b.session_pump)
        b.session_pump->RemoveContext(app);
    if (Pump *pump = BusPump())
        pump->RemoveContext(app);
    MoveTimers(app);
}

// The hook object of a followed display is destroyed as the display closes,
// before Xt closes the connection.
void DisplayClosing(Widget, XtPointer client, XtPointer) {
    Guard("display closed", 0, [&] {
        Bridge &b = B();
        auto *dpy = static_cast<Display *>(client);
        auto it = std::find_if(b.followed.begin(), b.followed.end(),
                               [&](const Followed &f) { return f.display == dpy; });
        if (it == b.followed.end())
            return 0;
        XtAppContext app = it->app;
        // Erased before the rest, so the Follow calls below and any second closing call no longer
        // count this display as followed.
        b.followed.erase(it);
        ForgetKeys(dpy);
        ForgetDisplayFocus(dpy);
        ForgetDisplay(dpy);
        // The context lives on while it has another display (listed here
        // still, unless XtDestroyApplicationContext is closing them all).
        Display **list = nullptr;
        Cardinal count = 0;
        XtGetDisplays(app, &list, &count);
        bool others = false;
        for (Cardinal i = 0; i < count; ++i)
            if (list[i] != dpy) {
                others = true;
                // Displays already followed are skipped; one opened later without the bridge's
                // knowledge is taken up here. The context stays served, so some hook must still
                // tell of its last display.
                Follow(list[i]);
            }
        XtFree(reinterpret_cast<char *>(list));
        if (!others)
            DropContext(app);
        Flush();
        return 0;
    });
}

// Any XtSetValues on a followed display: a label's text may name a combo
// box.
void Changed(Widget, XtPointer, XtPointer call) {
    Guard("change hook", 0, [&] {
        auto *data = static_cast<XtChangeHookDataRec *>(call);
        // The hook reports several kinds of change, so the type is compared. Without an
        // accessibility bus there is nobody to tell, and the call ends early.
        if (data && data->type && data->widget && Bus() &&
            std::strcmp(data->type, XtHsetValues) == 0)
            LabelChanged(data->widget);
        return 0;
    });
}

void RetryProc(XtPointer, XtIntervalId *) {
    Guard("reconnect", 0, [] {
        Bridge &b = B();
        // Must be cleared before FindAddress: if that fails, BusLost sees a nonzero id as a retry
        // still pending and would schedule no other.
        b.retry = 0;
        if (b.state == State::Connecting)
            FindAddress();
        return 0;
    });
}

void AtExit() {
    Guard("exit", 0, [] {
        Disconnect();
        Bridge &b = B();
        if (b.session) {
            // The event loop will not run again to send what is still queued, so it is written out
            // here.
            sd_bus_flush(b.session);
        }
        return 0;
    });
}

} // namespace

TimerId Later(unsigned long delay_ms, XtTimerCallbackProc proc, XtPointer client) {
    Bridge &b = B();
    Timer t;
    // Ids count up from 1 and are not handed out again, so 0 stays free for no timer and an old id
    // cannot hit a newer one.
    t.id = b.next_timer++;
    t.delay = delay_ms;
    t.proc = proc;
    t.client = client;
    // Arming the local copy before it is stored works because Xt is given the id and not a pointer
    // to t.
    ArmTimer(t);
    b.timers.push_back(t);
    return t.id;
}

// An id that has fired or was cancelled before is no longer listed and is quietly ignored, so
// callers need not track that. A timer still waiting for a context has no Xt timeout to remove.
void Cancel(TimerId id) {
    if (!id)
        return;
    Bridge &b = B();
    auto it = std::find_if(b.timers.begin(), b.timers.end(),
                           [&](const Timer &t) { return t.id == id; });
    if (it == b.timers.end())
        return;
    if (it->xt)
        XtRemoveTimeOut(it->xt);
    b.timers.erase(it);
}

void Follow(Display *dpy) {
    Bridge &b = B();
    // A second registration would add the hook callbacks twice, and each label change would then
    // be reported twice.
    if (!dpy || std::any_of(b.followed.begin(), b.followed.end(),
                            [&](const Followed &f) { return f.display == dpy; }))
        return;
    XtAppContext app = XtDisplayToApplicationContext(dpy);
    if (std::find(b.contexts.begin(), b.contexts.end(), app) == b.contexts.end())
        return; // a context the bridge was not given
    b.followed.push_back(Followed{dpy, app});
    Widget hooks = XtHooksOfDisplay(dpy);
    XtAddCallback(hooks, XtNdestroyCallback, DisplayClosing, dpy);
    XtAddCallback(hooks, XtNchangeHook, Changed, nullptr);
    WatchKeys(dpy);
}

void BusLost() {
    Bridge &b = B();
    b.state = State::Connecting;
    // Several reports of one loss share the pending retry; they neither add a timer nor double the
    // delay.
    if (b.retry)
        return;
    b.retry = Later(b.retry_delay, RetryProc, nullptr);
    // The wait just scheduled used the old value, so failures in a row wait 500, 1000, 2000, 4000
    // and then 4000 ms each time.
    b.retry_delay = std::min<unsigned long>(b.retry_delay * 2, 4000);
}

// This is the live list: it changes as contexts come and go, so do not loop over it while calling
// something that may add or drop one.
const std::vector<XtAppContext> &Contexts() { return B().contexts; }

std::vector<Display *> Displays() {
    std::vector<Display *> all;
    for (XtAppContext app : B().contexts) {
        Display **list = nullptr;
        Cardinal count = 0;
        XtGetDisplays(app, &list, &count);
        for (Cardinal i = 0; i < count; ++i)
            all.push_back(list[i]);
        XtFree(reinterpret_cast<char *>(list));
    }
    return all;
}

} // namespace vok::a11y

// May be called again for the same or another context. Each call takes up new contexts and
// displays, but the decision to turn on is made only while the state is Off.
extern "C" VOK_EXPORT void VokA11yInitialize(XtAppContext app) {
    vok::AppLock lock(app);
    using namespace vok::a11y;
    // The True and False inside only end the body early; the function returns nothing and the
    // value is dropped.
    Guard("VokA11yInitialize", False, [&]() -> int {
        if (!app || TurnedOff())
            return False;
        Bridge &b = B();
        // The bridge follows a context through its displays, and goes with
        // its last one: a context without one is taken up at the first
        // realize of a Vok widget there, when libVok calls again.
        Display **displays = nullptr;
        Cardinal count = 0;
        XtGetDisplays(app, &displays, &count);
        std::vector<Display *> opened(displays, displays + count);
        XtFree(reinterpret_cast<char *>(displays));
        if (opened.empty())
            return False;
        bool added = std::find(b.contexts.begin(), b.contexts.end(), app) == b.contexts.end();
        if (added) {
            // Must come before the Follow calls below, which refuse a display whose context is not
            // listed, and before OpenSession, which gives its new pump every listed context.
            b.contexts.push_back(app);
            if (b.session_pump)
                b.session_pump->AddContext(app);
            if (Pump *pump = BusPump())
                pump->AddContext(app);
            ArmWaitingTimers();
        }
        for (Display *dpy : opened)
            Follow(dpy);
        if (!b.exit_hook) {
            b.exit_hook = true;
            std::atexit(AtExit);
        }
        // A search or connection is already under way, and a new context has joined its pumps
        // above.
        if (b.state != State::Off)
            return True;
        b.forced = EnvIs("VOK_ACCESSIBILITY", "1");
        bool session = OpenSession();
        // Forced on, the status is not asked, but the session opened above still helps:
        // FindAddress can ask the launcher there. With no address at all it keeps retrying through
        // BusLost.
        if (b.forced) {
            FindAddress();
        } else if (session) {
            AskStatus();
        } else {
            // No session bus to ask: an accessibility bus named in the
            // environment or on the root window stands for the desktop's
            // wish; without one the bridge stays off.
            const char *env = std::getenv("AT_SPI_BUS_ADDRESS");
            // Checked here because FindAddress would answer a missing address with endless
            // retries.
            if ((!env || !*env) && RootWindowAddress().empty())
                return False;
            FindAddress();
        }
        // AskStatus queues its call without arming, so the write source that sends it is installed
        // here.
        if (b.session_pump)
            b.session_pump->Arm();
        return True;
    });
}
