#include "Xvfb.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voktest {
namespace {

// Starts an X server that takes "-displayfd FD" and waits until it reports
// its display number.  `args` follow the program name; "{fd}" in them
// becomes the descriptor.  `display` (if not empty) is the DISPLAY the
// server runs on.  Returns ":N", or empty when the server did not start.
std::string StartServer(pid_t &pid, std::vector<std::string> args,
                        const std::string &display = {}) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    for (std::string &a : args)
        if (a == "{fd}")
            a = std::to_string(fds[1]);
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        setpgid(0, 0);
        // Gone with the program, also when it dies without running its
        // destructors (a crash, an abort, a fuzzer's _Exit).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

void StopServer(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace

PrivateXvfb::PrivateXvfb() {
    name_ = StartServer(pid_, {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-noreset"});
}

PrivateXvfb::~PrivateXvfb() { StopServer(pid_); }

PrivateXephyr::PrivateXephyr(const std::string &host, const std::vector<Head> &heads) {
    std::vector<std::string> args{"Xephyr", "-displayfd", "{fd}",     "-nolisten",
                                  "tcp",    "-noreset",   "+xinerama"};
    for (const Head &h : heads) {
        // -origin places the next screen in the joined root window.
        args.insert(args.end(),
                    {"-origin", std::to_string(h.x) + "," + std::to_string(h.y), "-screen",
                     std::to_string(h.width) + "x" + std::to_string(h.height)});
    }
    name_ = StartServer(pid_, args, host);
}

PrivateXephyr::~PrivateXephyr() { StopServer(pid_); }

namespace {

bool OnPath(const char *program) {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string file = dirs.substr(at, end - at) + "/" + program;
        if (end > at && access(file.c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

bool PrivateWeston::Available() { return OnPath("weston") && OnPath("Xwayland"); }

PrivateWeston::PrivateWeston() {
    char dir[] = "/tmp/voktest-weston-XXXXXX";
    if (!mkdtemp(dir))
        return;
    runtime_dir_ = dir;
    const std::string log = runtime_dir_ + "/weston.log";
    pid_ = fork();
    if (pid_ == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        std::string log_arg = "--log=" + log;
        execlp("weston", "weston", "--backend=headless-backend.so", "--xwayland",
               "--width=1280", "--height=1024", "--idle-time=0", "--socket=wayland-vok",
               log_arg.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid_ < 0)
        return;
    // weston names the X display in its log once it listens for X clients
    // (Xwayland starts at the first one).
    const std::string marker = "xserver listening on display :";
    for (int i = 0; i < 1000 && name_.empty(); ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        if (std::FILE *f = std::fopen(log.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, f)) {
                const char *found = std::strstr(line, marker.c_str());
                if (found) {
                    int number = std::atoi(found + marker.size());
                    name_ = ":" + std::to_string(number);
                    break;
                }
            }
            std::fclose(f);
        }
        if (name_.empty())
            usleep(10000);
    }
}

PrivateWeston::~PrivateWeston() {
    if (pid_ > 0) {
        // weston ends Xwayland and its own clients; the group catches any
        // left behind.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        kill(-pid_, SIGTERM);
    }
    if (!runtime_dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_dir_, ignored);
    }
}

std::vector<Head> ParseHeads(const std::string &text) {
    std::vector<Head> heads;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        std::string one = text.substr(at, end - at);
        Head h;
        int used = 0;
        if (std::sscanf(one.c_str(), "%dx%d+%d+%d%n", &h.width, &h.height, &h.x, &h.y, &used) !=
                4 ||
            used != static_cast<int>(one.size()) || h.width <= 0 || h.height <= 0)
            return {};
        heads.push_back(h);
        at = end + 1;
    }
    return heads;
}

} // namespace voktest
