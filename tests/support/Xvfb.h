// A private X server for one program: Xvfb on the first free display
// number, which it reports through a pipe (-displayfd), so that programs
// run in parallel never share or collide on a display.  Stopped when the
// object goes.  Used by the test support and by the benchmarks.
#pragma once

#include <string>
#include <sys/types.h>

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

} // namespace voktest
