// libVok's decision to load the accessibility bridge, libVokA11y, at the
// first realize of a Vok widget, and its loading: from libVok's own
// directory first, then by the bridge's SONAME; its entry point called once
// per application context; nothing loaded, and no process started, when the
// switches or the desktop say no; a missing bridge or entry point silently
// nothing.
//
// Each case runs loader_probe, a program of its own (the decision is taken
// once per process), with a libVok copied into a directory of its own and
// found through LD_LIBRARY_PATH, beside the recording bridge: a real shared
// library of the bridge's name and SONAME whose VokA11yInitialize writes
// each call into a file.  All runs share one private X server, whose root
// window this program holds (and so keeps the server from resetting).

#include "Xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string &DisplayName() {
    static voktest::PrivateXvfb server;
    return server.name();
}

std::string Slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProbeRun {
    std::map<std::string, std::string> printed; // "loaded" -> "1", ...
    std::vector<std::string> contexts;          // as printed
    std::vector<std::string> calls;             // the recording bridge's calls
    std::vector<std::string> observed;          // and what its observer heard
    std::string err;
    int status = -1;
};

// The variables that take part in the decision: every run starts without.
const char *const kSwitches[] = {"NO_AT_BRIDGE", "VOK_ACCESSIBILITY", "AT_SPI_BUS_ADDRESS",
                                 "DBUS_SESSION_BUS_ADDRESS"};

class BridgeLoader : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(DisplayName().empty()) << "no Xvfb";
        if (dpy_ == nullptr)
            dpy_ = XOpenDisplay(DisplayName().c_str());
        ASSERT_NE(dpy_, nullptr);
        char pattern[] = "/tmp/vok-bridge-loader-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        SetRootProperty(false);
        fs::remove_all(root_);
    }
    static void TearDownTestSuite() {
        if (dpy_)
            XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }

    // A directory of the case holding copies of the named files, each as
    // the name the dynamic linker looks for.
    std::string Dir(const std::string &name,
                    const std::vector<std::pair<std::string, std::string>> &files) {
        fs::path dir = fs::path(root_) / name;
        fs::create_directories(dir);
        for (const auto &[from, as] : files)
            fs::copy_file(from, dir / as, fs::copy_options::overwrite_existing);
        return dir.string();
    }
    static std::pair<std::string, std::string> Libvok() { return {VOK_LIBRARY, "libVok.so.1"}; }
    static std::pair<std::string, std::string> Bridge(const char *path) {
        return {path, "libVokA11y.so.1"};
    }

    // The AT_SPI_BUS property of the root window, as at-spi-bus-launcher
    // sets it.
    void SetRootProperty(bool set) {
        Atom property = XInternAtom(dpy_, "AT_SPI_BUS", False);
        if (set) {
            const char address[] = "unix:path=/tmp/vok-no-such-bus";
            XChangeProperty(dpy_, DefaultRootWindow(dpy_), property, XA_STRING, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(address),
                            sizeof address - 1);
        } else {
            XDeleteProperty(dpy_, DefaultRootWindow(dpy_), property);
        }
        XSync(dpy_, False);
    }

    ProbeRun Probe(const std::string &library_path, const std::map<std::string, std::string> &env,
              int contexts = 1, int widgets = 2, const char *kind = "combo") {
        ProbeRun run;
        const std::string out = root_ + "/out", err = root_ + "/err", log = root_ + "/calls";
        fs::remove(log);
        pid_t pid = fork();
        if (pid == 0) {
            for (const char *name : kSwitches)
                unsetenv(name);
            for (const auto &[name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            setenv("LD_LIBRARY_PATH", library_path.c_str(), 1);
            setenv("VOK_RECORDING_BRIDGE_LOG", log.c_str(), 1);
            // The probe's own leaks are not this test's (Motif's, at exit).
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
                _exit(3);
            std::string c = std::to_string(contexts), w = std::to_string(widgets);
            execl(VOK_LOADER_PROBE, VOK_LOADER_PROBE, DisplayName().c_str(), c.c_str(), w.c_str(),
                  kind, static_cast<char *>(nullptr));
            _exit(4);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
        std::istringstream printed(Slurp(out));
        for (std::string key, value; printed >> key >> value;) {
            if (key == "context")
                run.contexts.push_back(value);
            else
                run.printed[key] = value;
        }
        std::istringstream calls(Slurp(log));
        for (std::string line; std::getline(calls, line);)
            (line.rfind("observed ", 0) == 0 ? run.observed : run.calls).push_back(line);
        run.err = Slurp(err);
        return run;
    }

    static Display *dpy_;
    std::string root_;
};

Display *BridgeLoader::dpy_ = nullptr;

// The calls a recording bridge of that tag makes for the run's contexts.
std::vector<std::string> CallsFor(const ProbeRun &run, const char *tag) {
    std::vector<std::string> calls;
    for (const std::string &context : run.contexts)
        calls.push_back(std::string("VokA11yInitialize ") + tag + " " + context);
    return calls;
}

// Whether the bridge is loaded, by the switches and what the desktop
// offers, with a recording bridge beside libVok.
TEST_F(BridgeLoader, TheDecision) {
    struct Case {
        const char *what;
        std::map<std::string, std::string> env;
        bool root_property;
        bool loaded;
    } cases[] = {
        {"no variable, no property: nothing", {}, false, false},
        {"VOK_ACCESSIBILITY=1", {{"VOK_ACCESSIBILITY", "1"}}, false, true},
        {"an accessibility bus in the environment", {{"AT_SPI_BUS_ADDRESS", "unix:path=/x"}},
         false, true},
        {"an accessibility bus on the root window", {}, true, true},
        {"a session bus", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}}, false, true},
        {"empty variables name no bus", {{"AT_SPI_BUS_ADDRESS", ""}, {"DBUS_SESSION_BUS_ADDRESS", ""}},
         false, false},
        {"NO_AT_BRIDGE=1 over everything",
         {{"NO_AT_BRIDGE", "1"}, {"VOK_ACCESSIBILITY", "1"}, {"AT_SPI_BUS_ADDRESS", "unix:path=/x"}},
         true, false},
        {"VOK_ACCESSIBILITY=0 over every bus",
         {{"VOK_ACCESSIBILITY", "0"},
          {"AT_SPI_BUS_ADDRESS", "unix:path=/x"},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}},
         true, false},
        {"NO_AT_BRIDGE=0 switches nothing off", {{"NO_AT_BRIDGE", "0"}, {"VOK_ACCESSIBILITY", "1"}},
         false, true},
        {"another VOK_ACCESSIBILITY decides nothing", {{"VOK_ACCESSIBILITY", "yes"}}, false, false},
    };
    const std::string dir = Dir("beside", {Libvok(), Bridge(VOK_BRIDGE_A)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetRootProperty(c.root_property);
        const ProbeRun run = Probe(dir, c.env);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.printed.at("loaded"), c.loaded ? "1" : "0");
        EXPECT_EQ(run.calls, c.loaded ? CallsFor(run, "A") : std::vector<std::string>{});
        EXPECT_EQ(run.printed.at("warnings"), "0");
        EXPECT_EQ(run.printed.at("children"), "0");
    }
}

// The entry point is called once for each application context, at the
// first realize of a Vok widget there, whichever kind it is.
TEST_F(BridgeLoader, OncePerApplicationContext) {
    const std::string dir = Dir("beside", {Libvok(), Bridge(VOK_BRIDGE_A)});
    struct Case {
        const char *what;
        int contexts, widgets;
        const char *kind;
    } cases[] = {
        {"two combo boxes in one context", 1, 2, "combo"},
        {"a Canvus", 1, 1, "canvus"},
        {"three contexts of two Canvuses", 3, 2, "canvus"},
        {"two contexts of three combo boxes", 2, 3, "combo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeRun run = Probe(dir, {{"VOK_ACCESSIBILITY", "1"}}, c.contexts, c.widgets, c.kind);
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.contexts.size(), static_cast<std::size_t>(c.contexts));
        EXPECT_EQ(run.calls, CallsFor(run, "A"));
        EXPECT_EQ(run.printed.at("loaded"), "1");
        // The observer the bridge installed at the first realize heard of
        // every widget's realize once, that one's included.
        std::set<std::string> realized;
        for (const std::string &line : run.observed)
            if (line.rfind("observed Realize ", 0) == 0)
                realized.insert(line);
        EXPECT_EQ(run.observed.size(), static_cast<std::size_t>(c.contexts * c.widgets));
        EXPECT_EQ(realized.size(), run.observed.size());
    }
}

// Where the bridge is looked for: beside libVok first, then wherever the
// dynamic linker finds its SONAME; a bridge found nowhere, or without its
// entry point, is no bridge, without a word.
TEST_F(BridgeLoader, WhereTheBridgeIsFound) {
    const std::string beside = Dir("a", {Libvok(), Bridge(VOK_BRIDGE_A)});
    const std::string alone = Dir("b", {Bridge(VOK_BRIDGE_B)});
    const std::string libvok_only = Dir("c", {Libvok()});
    const std::string without_entry = Dir("d", {Libvok(), Bridge(VOK_BRIDGE_WITHOUT_ENTRY)});
    struct Case {
        const char *what;
        std::string path; // LD_LIBRARY_PATH
        const char *tag;  // of the bridge called, or null
    } cases[] = {
        {"beside libVok, though the linker would find another first", alone + ":" + beside, "A"},
        {"by its SONAME when none is beside libVok", libvok_only + ":" + alone, "B"},
        {"nowhere", libvok_only, nullptr},
        {"without its entry point", without_entry, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeRun run = Probe(c.path, {{"VOK_ACCESSIBILITY", "1"}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.printed.at("warnings"), "0");
        EXPECT_EQ(run.calls, c.tag ? CallsFor(run, c.tag) : std::vector<std::string>{});
        // A bridge without its entry point is let go again.
        EXPECT_EQ(run.printed.at("loaded"), c.tag ? "1" : "0");
    }
}

#ifdef VOK_REAL_BRIDGE
// The bridge built with this tree lies beside the libVok built with it, as
// an install puts them, so that the tree's programs load their own bridge.
TEST(BuildTree, TheBridgeLiesBesideLibVok) {
    const fs::path beside = fs::path(VOK_LIBRARY).parent_path() / "libVokA11y.so.1";
    ASSERT_TRUE(fs::exists(beside)) << beside;
    EXPECT_TRUE(fs::equivalent(fs::canonical(beside), fs::canonical(VOK_REAL_BRIDGE)))
        << beside << " is not the bridge built here, " << VOK_REAL_BRIDGE;
}
#endif

} // namespace
