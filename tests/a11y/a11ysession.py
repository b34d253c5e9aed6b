"""The accessibility tests' session: a private Xvfb (with -noreset, which
keeps the root window's AT_SPI_BUS), the accessibility bus of
at-spi-bus-launcher on it, a11y_app, and pyatspi as the client, the library
Orca reads through.  Run under dbus-run-session, with Debian's python3.

Input is real: XTest keys and clicks through python-xlib.  What the program
did is read from its standard output (its callbacks) and from X.

Every wait is for a condition, bounded by a generous timeout (WAIT seconds)
that only a failure waits out: the tests run on loaded machines, beside
each other and under the sanitizers."""

import os
import re
import select
import signal
import subprocess
import sys
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
WAIT = 60


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
         "-displayfd", str(write_end)],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + WAIT
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 1)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    check(number.strip(), "Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


class Session:
    """One program under test with the bus and X server around it."""

    def __init__(self, app, args=(), env=None, launcher=True, ready=True):
        self.children = []
        self.xvfb, self.display_name = start_xvfb()
        os.environ["DISPLAY"] = self.display_name
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ.pop("NO_AT_BRIDGE", None)
        self.x = xdisplay.Display(self.display_name)
        self.launcher = None
        if launcher:
            self.start_launcher()
        self.app_path = app
        self.app = None
        self._bus = None
        self._bus_address = None
        self._app_names = {}
        self.output = b""
        self.lines = []
        self.start_app(args, env, ready)

    # -- the accessibility bus

    def bus_address(self):
        atom = self.x.intern_atom("AT_SPI_BUS", only_if_exists=True)
        if not atom:
            return None
        prop = self.x.screen().root.get_full_property(atom, X.AnyPropertyType)
        return prop.value.decode() if prop else None

    def start_launcher(self, wait_for_new=None):
        self.launcher = subprocess.Popen(
            [LAUNCHER, "--launch-immediately", "--a11y=1"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            address = self.bus_address()
            if address and address != wait_for_new:
                return address
            time.sleep(0.05)
        raise Failure("at-spi-bus-launcher set no AT_SPI_BUS")

    def stop_launcher(self):
        """Ends the launcher and the accessibility bus it started."""
        if self.launcher:
            os.killpg(self.launcher.pid, signal.SIGTERM)
            self.launcher.wait()
            self.launcher = None

    # -- the program

    def start_app(self, args=(), env=None, ready=True):
        environment = dict(os.environ)
        environment.setdefault("LC_ALL", "C.UTF-8")
        if env:
            environment.update(env)
        self.app = subprocess.Popen([self.app_path, *args], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, env=environment)
        self.output = b""
        self.lines = []
        if ready:
            line = self.expect(r"ready (0x[0-9a-f]+)")
            self.shell_window = int(line.split()[1], 16)
        else:
            # A program that does not say: its first mapped top-level window.
            def mapped():
                for w in self.x.screen().root.query_tree().children:
                    if w.get_attributes().map_state == X.IsViewable and w.get_wm_name():
                        return w.id
                return None
            deadline = time.monotonic() + WAIT
            self.shell_window = None
            while not self.shell_window and time.monotonic() < deadline:
                self.shell_window = mapped()
                time.sleep(0.05)
            check(self.shell_window, "the program mapped no window")

    def _read(self, timeout):
        ready, _, _ = select.select([self.app.stdout], [], [], timeout)
        if not ready:
            return False
        chunk = os.read(self.app.stdout.fileno(), 65536)
        if not chunk:
            raise Failure("the program ended")
        self.output += chunk
        while b"\n" in self.output:
            line, self.output = self.output.split(b"\n", 1)
            self.lines.append(line.decode("utf-8", "replace"))
        return True

    def expect(self, pattern, timeout=WAIT, pump=False):
        """The first unread output line matching pattern (a regex), waiting
        for it; the lines before it are dropped."""
        deadline = time.monotonic() + timeout
        while True:
            while self.lines:
                line = self.lines.pop(0)
                if re.fullmatch(pattern, line):
                    return line
            left = deadline - time.monotonic()
            check(left > 0, "the program never printed %r" % pattern)
            if pump:
                self.pump(0.02)
                self._read(0)
            else:
                self._read(min(left, 0.5))

    def printed(self, pattern):
        """Lines printed so far (read without waiting) that match."""
        while self._read(0):
            pass
        return [l for l in self.lines if re.fullmatch(pattern, l)]

    def send(self, command):
        self.send_bytes(command.encode())

    def send_bytes(self, command):
        """A command as bytes: texts in the program's own encoding."""
        self.app.stdin.write(command + b"\n")
        self.app.stdin.flush()

    def sync(self, pump=False):
        """Everything sent before is done."""
        self.send("ping")
        self.expect("pong", pump=pump)

    def window_of(self, name, kind="window"):
        self.send("%s %s" % (kind, name))
        return int(self.expect(r"window %s (0x[0-9a-f]+)" % re.escape(name)).split()[2], 16)

    # -- X

    def geometry(self, window):
        """Outer box of an X window in root coordinates."""
        w = self.x.create_resource_object("window", window)
        g = w.get_geometry()
        t = self.x.screen().root.translate_coords(w, 0, 0)
        return (t.x - g.border_width, t.y - g.border_width,
                g.width + 2 * g.border_width, g.height + 2 * g.border_width)

    def focus(self, window=None):
        w = self.x.create_resource_object("window", window or self.shell_window)
        w.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.x.sync()

    def key(self, name, modifiers=()):
        codes = [self.x.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        check(code, "no key %s" % name)
        for c in codes:
            xtest.fake_input(self.x, X.KeyPress, c)
        xtest.fake_input(self.x, X.KeyPress, code)
        xtest.fake_input(self.x, X.KeyRelease, code)
        for c in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, c)
        self.x.sync()

    def click(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()

    # -- the client's event loop

    def pump(self, seconds=0.0):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= deadline:
                return
            time.sleep(0.005)

    def wait_for(self, predicate, message, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.pump(0.02)
            value = predicate()
            if value:
                return value
        raise Failure(message)

    # -- the accessibility bus, spoken to directly

    def bus(self):
        """A connection of the test's own to the accessibility bus (Gio)."""
        from gi.repository import Gio
        address = self.bus_address()
        if self._bus is None or self._bus_address != address:
            self._bus = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            self._bus_address = address
            self._app_names = {}
        return self._bus

    def call(self, name, path, interface, method, signature=None, args=None, reply=None,
             timeout=WAIT):
        """A method call; its reply unpacked, or GLib.Error."""
        from gi.repository import GLib
        value = GLib.Variant(signature, args) if signature else None
        answer = self.bus().call_sync(name, path, interface, method, value,
                                      GLib.VariantType(reply) if reply else None, 0,
                                      int(timeout * 1000), None)
        return answer.unpack() if answer is not None else None

    def app_bus_name(self, name="a11y-app"):
        """The program's name on the accessibility bus, as the registry
        knows it."""
        self.bus()
        if name not in self._app_names:
            def find():
                children = self.call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                     "org.a11y.atspi.Accessible", "GetChildren", reply="(a(so))")
                for bus_name, path in children[0]:
                    try:
                        got = self.call(bus_name, path, "org.freedesktop.DBus.Properties", "Get",
                                        "(ss)", ("org.a11y.atspi.Accessible", "Name"), "(v)")
                    except Exception:
                        continue
                    if got[0] == name:
                        return bus_name
                return None
            self._app_names[name] = self.wait_for(find, "no %s on the registry" % name)
        return self._app_names[name]

    def barrier(self, name="a11y-app"):
        """Everything the program was sent on the accessibility bus before
        now has reached it: a registration a client just made (the
        registry tells the program before it answers the client) included.
        The program answers a ping only after the messages before it."""
        self.call(self.app_bus_name(name), "/", "org.freedesktop.DBus.Peer", "Ping")

    def close(self):
        if self.app and self.app.poll() is None:
            try:
                self.send("quit")
                self.app.wait(5)
            except Exception:
                self.app.kill()
                self.app.wait()
        for child in self.children:
            if child.poll() is None:
                child.kill()
                child.wait()
        self.stop_launcher()
        self.x.close()
        self.xvfb.kill()
        self.xvfb.wait()


def application(session, name="a11y-app", timeout=WAIT):
    """The program's application object on the desktop."""
    import pyatspi

    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == name:
                    return child
            except Exception:
                pass
        return None

    return session.wait_for(find, "no application %s on the desktop" % name, timeout)


def run(tests):
    """Runs the named test (argv[2]) or all, with the program argv[1]."""
    app = sys.argv[1]
    names = sys.argv[2:] or list(tests)
    if len(names) > 1:
        # pyatspi keeps its first bus: one process per session.
        failed = 0
        for name in names:
            failed += subprocess.call([sys.executable, sys.argv[0], app, name]) != 0
        print("%d passed, %d failed" % (len(names) - failed, failed))
        sys.exit(1 if failed else 0)
    failed = 0
    for name in names:
        try:
            tests[name](app)
            print("PASS", name)
        except Exception as e:  # a failure, or pyatspi's own errors
            failed += 1
            print("FAIL", name, "%s: %s" % (type(e).__name__, e))
            import traceback
            traceback.print_exc()
    print("%d passed, %d failed" % (len(names) - failed, failed))
    sys.exit(1 if failed else 0)
