#!/usr/bin/python3
"""Orca pointed at vok-demo: the demo loads the bridge by itself (libVok's
loader, the desktop's org.a11y.Status), Orca runs without a speech server
and writes what it would say to its debug file.  Focusing a combo box
speaks its name and role and its value; Down speaks the next item; Tab
speaks the next combo box.

    a11y_orca_test.py VOK_DEMO"""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from a11ysession import Failure, Session, application, check  # noqa: E402


class DebugLog:
    """Orca's debug output through a pseudo-terminal: Orca opens its debug
    file with Python's open(), which buffers a file by blocks and a
    terminal by lines, and the test reads each line as it comes."""

    def __init__(self):
        self.master, slave = os.openpty()
        self.path = os.ttyname(slave)
        self.slave = slave
        self.text = b""

    def spoken(self):
        while select.select([self.master], [], [], 0)[0]:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            self.text += chunk
        return re.findall(r"SPEECH OUTPUT: '([^']*)'", self.text.decode("utf-8", "replace"))


def namespaced(command):
    """The command in a PID namespace of its own.  Orca ends every other
    Orca of the user as it starts with --replace, and refuses to start
    beside one without it: alone in its namespace it sees none, so that it
    neither ends the user's own screen reader nor another test's Orca, nor
    is stopped by them."""
    for wrapper in (["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"],
                    ["unshare", "--user", "--map-root-user", "--pid", "--fork", "--mount-proc",
                     "--kill-child"]):
        if subprocess.run(wrapper + ["true"], capture_output=True).returncode == 0:
            return wrapper + command
    raise Failure("no PID namespace for Orca (unshare failed)")


class Decoy:
    """A process named orca outside Orca's namespace, as another Orca of
    the user's would be: it must outlive the test."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="vok-decoy-")
        path = os.path.join(self.dir, "orca")
        shutil.copy("/bin/sleep", path)
        self.proc = subprocess.Popen([path, "3600"])

    def alive(self):
        return self.proc.poll() is None

    def close(self):
        if self.alive():
            self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def main():
    demo = sys.argv[1]
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
    s = Session(demo, env={"XFILESEARCHPATH": os.path.join(examples, "%N")}, ready=False)
    prefs = tempfile.mkdtemp(prefix="vok-orca-")
    log = DebugLog()
    decoy = Decoy()
    try:
        application(s, "vok-demo")
        orca = subprocess.Popen(
            namespaced(["orca", "-u", prefs, "--debug-file", log.path]),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=dict(os.environ, GSETTINGS_BACKEND="memory"))
        s.children.append(orca)
        s.wait_for(lambda: "Screen reader on." in log.spoken(), "Orca did not start")
        # Orca's listeners are registered: the demo knows of them before the
        # first key.
        s.barrier("vok-demo")

        def after(action, wanted):
            before = len(log.spoken())
            action()
            try:
                s.wait_for(lambda: all(w in log.spoken()[before:] for w in wanted),
                           "Orca did not say %r" % (wanted,))
            except Failure as e:
                # Orca's own account, for whoever looks into it.
                path = os.path.abspath("a11y_orca_debug.log")
                with open(path, "wb") as f:
                    f.write(log.text)
                raise Failure("%s; it said %r (Orca's debug log: %s)" %
                              (e, log.spoken()[before:], path))
            return log.spoken()[before:]

        # The first combo box of the window takes the focus: its name, its
        # role, its value.
        said = after(s.focus, ["Fruit combo box.", "Cherry."])
        print("focus:", said)
        said = after(lambda: s.key("Down"), ["Fig."])
        print("Down:", said)
        said = after(lambda: s.key("Tab"), ["Size: combo box.", "Medium."])
        print("Tab:", said)
        said = after(lambda: s.key("Down", ["Alt_L"]), ["Size: combo box expanded"])
        print("Alt+Down:", said)
        said = after(lambda: s.key("Down"), ["Large."])
        print("Down:", said)
        said = after(lambda: s.key("Escape"), ["Size: combo box collapsed"])
        print("Escape:", said)
        check(decoy.alive(), "Orca ended another process named orca")
        print("1 passed, 0 failed")
    finally:
        s.close()
        decoy.close()
        shutil.rmtree(prefs, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except Exception as e:
        print("FAIL orca", "%s: %s" % (type(e).__name__, e))
        print("0 passed, 1 failed")
        sys.exit(1)
