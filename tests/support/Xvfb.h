// A private X server for one program: Xvfb on the first free display
// number, which it reports through a pipe (-displayfd), so that programs
// run in parallel never share or collide on a display.  Stopped when the
// object goes.  Used by the test support and by the benchmarks.
//
// PrivateXephyr is a server of several monitors for the same purpose: a
// Xephyr shown on another server (a PrivateXvfb, say), whose screens
// Xinerama joins into one X screen, one monitor (head) each.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace voktest {

class PrivateXvfb {
public:
    PrivateXvfb();
    ~PrivateXvfb();
    PrivateXvfb(const PrivateXvfb &) = delete;
    PrivateXvfb &operator=(const PrivateXvfb &) = delete;

    // ":N", or empty when the server did not start (Xvfb missing).
    const std::string &name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// One monitor of a PrivateXephyr: its place on the root window and its size.
struct Head {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Head &o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

class PrivateXephyr {
public:
    // Shows the Xephyr on the server `host` (":N"), with one head per entry
    // of `heads` (the first at 0,0), Xinerama on.
    PrivateXephyr(const std::string &host, const std::vector<Head> &heads);
    ~PrivateXephyr();
    PrivateXephyr(const PrivateXephyr &) = delete;
    PrivateXephyr &operator=(const PrivateXephyr &) = delete;

    // ":N", or empty when the server did not start (Xephyr missing).
    const std::string &name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// weston, the Wayland compositor, headless, with its X server (Xwayland) and
// its window manager for X clients: the X server on which Wayland desktops
// run X programs.  Its runtime directory and log are its own; stopped, with
// Xwayland, when the object goes.
class PrivateWeston {
public:
    // Whether weston and Xwayland are installed (found on PATH).
    static bool Available();
    PrivateWeston();
    ~PrivateWeston();
    PrivateWeston(const PrivateWeston &) = delete;
    PrivateWeston &operator=(const PrivateWeston &) = delete;

    // Xwayland's ":N", or empty when weston did not start.
    const std::string &name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string runtime_dir_;
};

// Parses heads written as "960x1080+0+0,960x700+960+200"; empty on a fault.
std::vector<Head> ParseHeads(const std::string &text);

} // namespace voktest
