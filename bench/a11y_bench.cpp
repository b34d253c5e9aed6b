// The accessibility bridge's cost: the same Vok combo box measured without
// the bridge (kind vok, in this process, which never loads it) and with the
// bridge on and a screen reader's listener on the accessibility bus (kind
// a11y, in a second process of this program, `vok_bench --serve`, on the
// same X server, its window beside this one).  Round after round the two
// are measured in turn, as every workload's kinds are: this process asks
// the second one for each of its measurements through a pipe, and waits.
//
//   A11yKeystroke/10000        Keystroke/10000 (one key to idle, the text
//                              never equal to an item): the bridge tells
//                              the text's change and the caret's move
//   A11yKeystrokeSelect/10000  KeystrokeSelect/10000: the selection's
//                              changes too
//   A11yPopupClick             PopupClick (an arrow click to the list's
//                              MapNotify): the list going up
//
// Each process gives its own window the focus before each measurement.  The
// listener (bench/a11y_listener.py: Debian's pyatspi, the library Orca
// reads through, registered for every object, focus and window event) runs
// with the accessibility bus in the session bus the program runs in
// (scripts/lib/bench_a11y.sh starts them) and counts what it hears into the
// file that VOK_BENCH_LISTENER_COUNT names.  The second process measures
// once the listener hears its bridge, and a trial whose events the listener
// did not hear fails.

#include "Runner.h"

#include <Vok/ComboBox.h>

#include <Xm/Xm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vokbench {

namespace {

constexpr const char *kBridge = "libVokA11y.so.1";
constexpr int kAnswerSeconds = 60; // generous: only a failure waits it out

bool BridgeLoaded() {
    void *handle = dlopen(kBridge, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// What the listener heard so far, -1 before it wrote.
long EventsHeard() {
    const char *path = std::getenv("VOK_BENCH_LISTENER_COUNT");
    if (!path || !*path)
        return -1;
    std::ifstream in(path);
    long count = -1;
    in >> count;
    return in ? count : -1;
}

std::string Format(const Sample &sample) {
    std::string line = "sample";
    char value[64];
    for (const auto &[name, v] : sample) {
        std::snprintf(value, sizeof value, "%.17g", v);
        line += " " + name + "=" + value;
    }
    return line;
}

Sample Parse(const std::string &line) {
    Sample sample;
    std::istringstream in(line);
    std::string word;
    in >> word; // "sample"
    while (in >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error("the bridged process answered \"" + line + "\"");
        sample[word.substr(0, eq)] = std::strtod(word.c_str() + eq + 1, nullptr);
    }
    return sample;
}

// ------------------------------------------------------------------ here

// The second process, started at the first a11y trial, asked until the end
// of the run.
class Server;
std::unique_ptr<Server> g_server;

class Server {
public:
    static Server &Get() {
        if (!g_server)
            g_server.reset(new Server);
        if (!g_server->error_.empty())
            throw std::runtime_error(g_server->error_);
        return *g_server;
    }
    // One command, its answer's line ("ok", "sample ..."); a failure there
    // ("error ...") or a silent or dead process throws.
    std::string Ask(const std::string &command) {
        const std::string line = command + "\n";
        if (write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            Fail("the bridged process is gone");
        std::string answer = Read();
        if (answer.rfind("error ", 0) == 0)
            throw std::runtime_error(answer.substr(6));
        return answer;
    }
    ~Server() {
        if (pid_ <= 0)
            return;
        if (write(to_, "quit\n", 5) != 5)
            kill(pid_, SIGTERM);
        close(to_);
        close(from_);
        waitpid(pid_, nullptr, 0);
    }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

private:
    Server() {
        if (BridgeLoaded()) {
            error_ = "the benchmark process has loaded the bridge (VOK_ACCESSIBILITY=0 is for it)";
            return;
        }
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) {
            error_ = "no pipe for the bridged process";
            return;
        }
        char self[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            error_ = "cannot find this program";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(down[0], 0);
            dup2(up[1], 1);
            close(down[0]);
            close(down[1]);
            close(up[0]);
            close(up[1]);
            setenv("VOK_ACCESSIBILITY", "1", 1);
            setenv("VOK_BENCH_DISPLAY", g.display_name.c_str(), 1);
            execl(self, "vok_bench", "--serve", Quick() ? "--quick" : "--full",
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        close(down[0]);
        close(up[1]);
        to_ = down[1];
        from_ = up[0];
        signal(SIGPIPE, SIG_IGN);
        try {
            const std::string ready = Read();
            if (ready != "ready")
                error_ = ready.rfind("error ", 0) == 0 ? ready.substr(6) : "it said " + ready;
        } catch (const std::exception &e) {
            error_ = e.what();
        }
    }
    [[noreturn]] void Fail(const std::string &what) {
        error_ = what;
        throw std::runtime_error(what);
    }
    std::string Read() {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
        for (;;) {
            if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                Fail("the bridged process did not answer");
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
                Fail("poll failed");
            if (!(p.revents & (POLLIN | POLLHUP)))
                continue;
            char chunk[4096];
            const ssize_t got = read(from_, chunk, sizeof chunk);
            if (got <= 0)
                Fail("the bridged process ended");
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string buffer_;
    std::string error_;
};

// The a11y kind of a workload: its vok trial, made and measured there.
class RemoteTrial : public Trial {
public:
    explicit RemoteTrial(const std::string &base) : server_(Server::Get()) {
        server_.Ask("make " + base);
    }
    ~RemoteTrial() override {
        try {
            server_.Ask("drop");
        } catch (const std::exception &) {
            // the process is gone: its trial with it
        }
    }
    void Enter() override { server_.Ask("enter"); }
    Sample Measure() override { return Parse(server_.Ask("measure")); }
    void Leave() override { server_.Ask("leave"); }
    Sample Extra() override { return Parse(server_.Ask("extra")); }

private:
    Server &server_;
};

// The vok kind of a workload here: its own trial, with this process's
// window given the focus first (the other process takes it for its own).
class FocusingTrial : public Trial {
public:
    explicit FocusingTrial(std::unique_ptr<Trial> inner) : inner_(std::move(inner)) {}
    void Enter() override {
        FocusWindow();
        inner_->Enter();
    }
    Sample Measure() override { return inner_->Measure(); }
    void Leave() override { inner_->Leave(); }
    Sample Extra() override {
        FocusWindow();
        return inner_->Extra();
    }

private:
    std::unique_ptr<Trial> inner_;
};

// ----------------------------------------------------------------- there

std::unique_ptr<Trial> g_current;
long g_heard_at_make = 0;
bool g_done = false;

void Answer(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Command(const std::string &line) {
    try {
        if (line.rfind("make ", 0) == 0) {
            const Workload *base = FindWorkload(line.substr(5));
            if (!base)
                throw std::runtime_error("no workload " + line.substr(5));
            g_current.reset();
            g_current = base->trial(Kind::Vok);
            g_heard_at_make = EventsHeard();
            Answer("ok");
        } else if (line == "quit") {
            g_current.reset();
            g_done = true;
        } else if (!g_current) {
            throw std::runtime_error("no trial for \"" + line + "\"");
        } else if (line == "enter") {
            FocusWindow();
            g_current->Enter();
            Answer("ok");
        } else if (line == "measure") {
            Answer(Format(g_current->Measure()));
        } else if (line == "leave") {
            g_current->Leave();
            Answer("ok");
        } else if (line == "extra") {
            FocusWindow();
            Sample extra = g_current->Extra();
            // What the listener wrote lags by a tenth of a second at most.
            long heard = EventsHeard();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (heard <= g_heard_at_make && std::chrono::steady_clock::now() < deadline) {
                DrainAll();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                heard = EventsHeard();
            }
            if (heard <= g_heard_at_make)
                throw std::runtime_error("the listener heard nothing of the bridge");
            extra["events_heard"] = static_cast<double>(heard - g_heard_at_make);
            Answer(Format(extra));
        } else if (line == "drop") {
            g_current.reset();
            DrainAll();
            Answer("ok");
        } else {
            throw std::runtime_error("no command \"" + line + "\"");
        }
    } catch (const std::exception &e) {
        std::string what = e.what();
        for (char &c : what)
            if (c == '\n')
                c = ' ';
        Answer("error " + what);
    }
}

// The commands arrive on standard input; the event loop, the bridge's
// included, runs between them.
void Input(XtPointer, int *fd, XtInputId *id) {
    static std::string buffer;
    char chunk[4096];
    const ssize_t got = read(*fd, chunk, sizeof chunk);
    if (got <= 0) {
        XtRemoveInput(*id);
        g_current.reset();
        g_done = true;
        return;
    }
    buffer.append(chunk, static_cast<std::size_t>(got));
    for (auto nl = buffer.find('\n'); nl != std::string::npos; nl = buffer.find('\n')) {
        const std::string line = buffer.substr(0, nl);
        buffer.erase(0, nl + 1);
        Command(line);
    }
}

// The bridge on and heard: a box taking and giving up the focus, until the
// listener hears of it.
bool WaitUntilHeard(std::string *why) {
    if (EventsHeard() < 0) {
        *why = "no listener count in VOK_BENCH_LISTENER_COUNT (scripts/bench runs a listener)";
        return false;
    }
    Box box = MakeBox(Kind::Vok, g.board, true);
    if (!box.top) {
        *why = "no box";
        return false;
    }
    FocusWindow();
    const long before = EventsHeard();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    bool heard = false;
    for (bool in = true; !heard && std::chrono::steady_clock::now() < deadline; in = !in) {
        XmProcessTraversal(in ? box.text : g.sink, XmTRAVERSE_CURRENT);
        DrainAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        DrainAll();
        heard = EventsHeard() > before;
    }
    DestroyBox(box);
    DrainAll();
    if (!BridgeLoaded())
        *why = "libVok did not load the bridge";
    else if (!heard)
        *why = "the listener heard nothing of the bridge";
    return heard && BridgeLoaded();
}

} // namespace

void EndServer() { g_server.reset(); }

int Serve() {
    std::string why;
    if (!WaitUntilHeard(&why)) {
        Answer("error " + why);
        return 1;
    }
    XtAppAddInput(g.app, 0, reinterpret_cast<XtPointer>(XtInputReadMask), Input, nullptr);
    Answer("ready");
    while (!g_done)
        XtAppProcessEvent(g.app, XtIMAll);
    g_current.reset();
    return 0;
}

// After every other workload: each bridge workload measures one of them.
void RegisterA11yWorkloads() {
    for (const char *id : {"Keystroke/10000", "KeystrokeSelect/10000", "PopupClick"}) {
        const Workload *base = FindWorkload(id);
        if (!base)
            continue;
        const std::string base_id = id;
        auto local = base->trial;
        Workload w{"A11y" + base->name, base->arg, {Kind::Vok, Kind::A11y},
                   [base_id, local](Kind kind) -> std::unique_ptr<Trial> {
                       if (kind == Kind::A11y)
                           return std::make_unique<RemoteTrial>(base_id);
                       return std::make_unique<FocusingTrial>(local(Kind::Vok));
                   },
                   false, 0, base->slices};
        w.a11y = true;
        AddWorkload(std::move(w));
    }
}

} // namespace vokbench
