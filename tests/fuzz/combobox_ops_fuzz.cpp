// Fuzz target: the randomized model test's steps, chosen by the bytes of an
// input.
//
// The steps, the model and the checks are those of the stress test
// (tests/combobox_stress_test.cpp, compiled here without its test case):
// three combo boxes beside a plain text field, driven through the exported
// functions, direct edits of their lists, resources, real keys and clicks
// through XTest, focus moves and destruction, also from their callbacks,
// and checked against the model after every step.  Where the stress test
// asks its seeded generator, this target reads the input: a choice among n
// takes one byte (two or more beyond 256), a chance one byte; the run ends
// when the input is used up, or after kMaxSteps steps.  The creation of the
// three boxes (editable or not, sorted, label, selection policy, items)
// comes first, from the first bytes.
//
// A failed check, an unexpected Xt warning or X error, a crash, a leak:
// each ends the run as a finding.  VOK_STRESS_TRACE=1 prints every step, so
// that a finding replays as a list of steps:
//
//   VOK_STRESS_TRACE=1 build/tests/fuzz/combobox_ops_replay FILE
//
// The target starts its own Xvfb once (the test support's session).

#define VOK_STRESS_NO_TEST
#include "../combobox_stress_test.cpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMaxSteps = 400;
// The event loop's idle sentinel: shorter than the test suite's.
constexpr unsigned long kSentinelMs = 1;

// The choices, read from the input in order.
class ByteChoices final : public Choices {
public:
    ByteChoices(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    int Rand(int lo, int hi) override {
        if (hi <= lo)
            return lo;
        const std::uint64_t range =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
        std::uint64_t value = 0;
        for (std::uint64_t span = 1; span < range && at_ < size_; span <<= 8)
            value = value << 8 | data_[at_++];
        return static_cast<int>(lo + static_cast<std::int64_t>(value % range));
    }

    bool Chance(double p) override { return at_ < size_ && data_[at_++] < p * 256; }

    bool Exhausted() const override { return at_ >= size_; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A failed check of the run ends it as a crash would: the fuzzer keeps the
// input.
class AbortOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult &result) override {
        if (!result.failed())
            return;
        std::fprintf(stderr, "vokfuzz ops: %s:%d: %s\n",
                     result.file_name() ? result.file_name() : "?", result.line_number(),
                     result.message());
        std::fflush(stderr);
        std::abort();
    }
};

// The stress test's fixture, run once per input outside a test program.
struct OpsRun : Stress {
    void TestBody() override {}
};

std::string g_program;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    g_program = *argc > 0 ? (*argv)[0] : "combobox_ops_fuzz";
    // The checks report through GoogleTest, without a test program around
    // them: only the program's name is given to it.
    static int gtest_argc = 1;
    static char *gtest_argv[] = {g_program.data(), nullptr};
    ::testing::InitGoogleTest(&gtest_argc, gtest_argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AbortOnFailure);
    // Steps pump the event loop to idle several times each.
    voktest::Session::Get().set_sentinel_ms(kSentinelMs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    OpsRun run;
    run.choices = std::make_unique<ByteChoices>(data, size);
    run.replay = "VOK_STRESS_TRACE=1 " + g_program + " INPUT";
    run.SetUp();
    run.RunSteps(kMaxSteps);
    run.TearDown();
    return 0;
}
