// Type-ahead benchmarks: a read-only box with N items whose texts begin
// with two letters ("kq" and so on: the first runs through the alphabet
// item by item, the second once every 26 items), keys typed through XTest
// into its text field, each run to idle.  Names are Workload/N:
//
//   TypeAheadFirst/N  one letter key, alternately "k" and "q" (vok:
//                            the first-letter search jumps to the next item
//                            of that letter)
//   TypeAheadTwo/N    two keys of a new prefix, alternately "kq" and
//                            "qk" (vok, with typeAheadInterval: the first
//                            jumps as above, the second selects the first
//                            item from there on that begins with both)
//
// vok is this library's combo box; floor is the least that does the same
// for the user: a bare XmTextField and a scrolled XmList in an override
// shell (see BenchSupport.h), whose key handler finds the position in
// tables of positions by letter and by prefix made beforehand, selects it,
// brings it into view and shows its text in the text field.
//
// Each kind's workload is a class of its own with the same three parts (a
// constructor that sets the box up, BeforeStep untimed before each step,
// Step for one measured piece of work), measured by the runner (Runner.h)
// in batches of steps, four slices a round.

#include "Runner.h"

#include <Vok/ComboBox.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vokbench {

namespace {

// "kqitem000123" for item 123 of the workload: letters from the position.
std::string TextAt(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%citem%06d", 'a' + i % 26, 'a' + (i / 26) % 26, i + 1);
    return text;
}

struct Items {
    explicit Items(int n) {
        for (int i = 0; i < n; ++i) {
            texts.push_back(TextAt(i));
            strings.push_back(XmStringCreateLocalized(const_cast<char *>(texts.back().c_str())));
        }
    }
    ~Items() {
        for (XmString s : strings)
            XmStringFree(s);
    }
    Items(const Items &) = delete;
    Items &operator=(const Items &) = delete;
    std::vector<std::string> texts;
    std::vector<XmString> strings;
};


std::string TextOf(Widget text) {
    char *value = XmTextFieldGetString(text);
    std::string s = value ? value : "";
    XtFree(value);
    return s;
}

// One kind's part of a workload.
class TypeTrial : public Trial {
public:
    ~TypeTrial() override {
        if (box_.top)
            DestroyBox(box_);
    }
    bool ok() const { return box_.top != nullptr; }
    // The focus, untimed, before each measurement: the kinds' boxes take
    // turns.
    void Enter() override {
        XmProcessTraversal(box_.text, XmTRAVERSE_CURRENT);
        DrainAll();
    }
    Sample Measure() override {
        const int steps = Quick() ? 5 : 25;
        PieceTimes times;
        for (int i = 0; i < steps; ++i) {
            BeforeStep();
            times.Start();
            Step();
            times.Stop();
        }
        return times.Result();
    }
    // After the measurements: the last step selected and showed what it
    // should have.
    Sample Extra() override {
        const int pos = FirstSelected(box_.list);
        if (pos == 0 || pos != expected_ || TextOf(box_.text) != items_.texts[pos - 1])
            throw std::runtime_error("the keys did not select the items they should");
        return {};
    }

protected:
    // Untimed, before each measured step.
    virtual void BeforeStep() {}
    // One measured piece of work: the keys of one step, to idle.
    void Step() {
        for (KeySym key : NextKeys()) {
            TypeKey(key);
            Drain();
        }
    }

    TypeTrial(Kind kind, int n, int interval) : kind_(kind), items_(n) {
        box_ = MakeBox(kind, g.board, false);
        if (!box_.top)
            throw std::runtime_error("the box could not be created");
        if (kind == Kind::Vok && interval > 0)
            XtVaSetValues(box_.top, XmNtypeAheadInterval, interval, nullptr);
        XmListAddItems(box_.list, items_.strings.data(), n, 0);
        FocusWindow();
        XmProcessTraversal(box_.text, XmTRAVERSE_CURRENT);
        DrainAll();
    }
    // The keys of the next step, and the position they leave selected.
    virtual std::vector<KeySym> NextKeys() = 0;

    // Where the searches land, from tables of positions by first letter and
    // by first two letters.
    int NextOfLetter(int letter, int selected) const {
        const std::vector<int> &at = by_letter_[letter];
        auto next = std::upper_bound(at.begin(), at.end(), selected);
        return next == at.end() ? at.front() : *next;
    }
    int FirstOfPrefix(int first, int second, int selected) const {
        const std::vector<int> &at = by_prefix_[first * 26 + second];
        auto next = std::lower_bound(at.begin(), at.end(), selected);
        return next == at.end() ? at.front() : *next;
    }
    void MakeTables() {
        for (int i = 0; i < static_cast<int>(items_.texts.size()); ++i) {
            const int a = items_.texts[i][0] - 'a', b = items_.texts[i][1] - 'a';
            by_letter_[a].push_back(i + 1);
            by_prefix_[a * 26 + b].push_back(i + 1);
        }
    }

    // The floor's key handler: selects pos, brings it into view and shows
    // its text, as the combo box's jump does.
    void FloorSelect(int pos) {
        FloorShow(box_, pos, items_.texts[pos - 1].c_str());
    }

    Kind kind_;
    Items items_;
    Box box_;
    int expected_ = 0; // the position the last step must leave selected
    std::array<std::vector<int>, 26> by_letter_;
    std::array<std::vector<int>, 26 * 26> by_prefix_;
};

// TypeAheadFirst: "k", "q", "k", ...
class FirstLetterTrial : public TypeTrial {
public:
    FirstLetterTrial(Kind kind, int n) : TypeTrial(kind, n, 0) {
        MakeTables();
        if (ok() && kind == Kind::Floor)
            XtAddEventHandler(box_.text, KeyPressMask, False, FloorKey, this);
    }
    ~FirstLetterTrial() override {
        if (box_.top && kind_ == Kind::Floor)
            XtRemoveEventHandler(box_.text, KeyPressMask, False, FloorKey, this);
    }

private:
    std::vector<KeySym> NextKeys() override {
        k_ = !k_;
        expected_ = NextOfLetter(k_ ? 'k' - 'a' : 'q' - 'a', expected_);
        return {static_cast<KeySym>(k_ ? XK_k : XK_q)};
    }
    static void FloorKey(Widget, XtPointer client, XEvent *event, Boolean *) {
        auto *self = static_cast<FirstLetterTrial *>(client);
        char c = 0;
        if (XLookupString(&event->xkey, &c, 1, nullptr, nullptr) != 1 || !std::islower(c))
            return;
        self->selected_ = self->NextOfLetter(c - 'a', self->selected_);
        self->FloorSelect(self->selected_);
    }
    bool k_ = false;
    int selected_ = 0;
};

// TypeAheadTwo: "kq", "qk", "kq", ..., each a new prefix.
class TwoCharacterTrial : public TypeTrial {
public:
    static constexpr int kInterval = 600000; // ms: the two keys of a step are always within it

    TwoCharacterTrial(Kind kind, int n) : TypeTrial(kind, n, kInterval) {
        MakeTables();
        if (ok() && kind == Kind::Floor)
            XtAddEventHandler(box_.text, KeyPressMask, False, FloorKey, this);
    }
    ~TwoCharacterTrial() override {
        if (box_.top && kind_ == Kind::Floor)
            XtRemoveEventHandler(box_.text, KeyPressMask, False, FloorKey, this);
    }
    // A new prefix: the combo box's starts with a new interval, the
    // floor's with an empty one of its own.
    void BeforeStep() override {
        if (kind_ == Kind::Vok) {
            odd_ = !odd_;
            XtVaSetValues(box_.top, XmNtypeAheadInterval, kInterval + (odd_ ? 1 : 0), nullptr);
        }
        prefix_.clear();
    }

private:
    std::vector<KeySym> NextKeys() override {
        kq_ = !kq_;
        const int a = kq_ ? 'k' - 'a' : 'q' - 'a', b = kq_ ? 'q' - 'a' : 'k' - 'a';
        expected_ = FirstOfPrefix(a, b, NextOfLetter(a, expected_));
        return kq_ ? std::vector<KeySym>{XK_k, XK_q} : std::vector<KeySym>{XK_q, XK_k};
    }
    static void FloorKey(Widget, XtPointer client, XEvent *event, Boolean *) {
        auto *self = static_cast<TwoCharacterTrial *>(client);
        char c = 0;
        if (XLookupString(&event->xkey, &c, 1, nullptr, nullptr) != 1 || !std::islower(c))
            return;
        self->prefix_.push_back(c);
        if (self->prefix_.size() == 1)
            self->selected_ = self->NextOfLetter(c - 'a', self->selected_);
        else
            self->selected_ =
                self->FirstOfPrefix(self->prefix_[0] - 'a', self->prefix_[1] - 'a', self->selected_);
        self->FloorSelect(self->selected_);
    }
    bool kq_ = false, odd_ = false;
    int selected_ = 0;
    std::string prefix_;
};

template <typename T>
void Add(const char *name, int n) {
    AddWorkload({name, std::to_string(n), {Kind::Vok, Kind::Floor},
                 [n](Kind kind) -> std::unique_ptr<Trial> { return std::make_unique<T>(kind, n); },
                 false, 0, 4});
}

} // namespace

void RegisterTypeAheadWorkloads() {
    for (int n : {1000, 10000, 100000}) {
        Add<FirstLetterTrial>("TypeAheadFirst", n);
        Add<TwoCharacterTrial>("TypeAheadTwo", n);
    }
}

} // namespace vokbench
