#include "Xvfb.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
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
