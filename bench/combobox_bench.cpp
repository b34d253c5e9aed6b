// Combo box workloads: this library's combo box beside Motif's XmComboBox
// and beside the floor (a bare XmTextField and an override shell holding a
// scrolled XmList, doing the least the work asks for); see BenchSupport.h
// for the three kinds.  Names are Workload[/N]:
//
//   CreateDestroy         create a managed box in the realized window (so
//                         it is realized), handle the events that brings,
//                         destroy it
//   Memory                boxes created and realized in a fresh holder:
//                         heap bytes (mallinfo2) and resident bytes per box
//   AddOneByOne/N         N items added one at a time to an empty box (vok
//                         VokComboBoxAddItem, motif XmComboBoxAddItem, floor
//                         XmListAddItem)
//   AddInOneCall/N        N items in one call (vok VokComboBoxAddItems,
//                         motif and floor XmListAddItems on the list)
//   SortedInsert/N        N shuffled items into a sorted box (vok,
//                         XmNsorted) or at the position each belongs
//                         (floor: XmListAddItemUnselected at the known
//                         position, its list in a realized, unmapped shell
//                         as the combo box keeps its own); the extra values
//                         give the comparisons of the vok box's search
//   Keystroke/N           an editable box with N items holding the focus:
//                         one key through XTest, to idle; the text never
//                         equals an item, so no selection changes (floor: a
//                         bare text field)
//   KeystrokeSelect/N     the same, with keys that make the text
//                         alternately equal the first item and a prefix of
//                         it: a vok box selects and deselects the item, the
//                         floor looks the text up in a hash table and calls
//                         XmListSelectPos or XmListDeselectAllItems; Motif's
//                         box selects nothing while typing.  A piece is a
//                         pair of keys, the selecting one and the next
//   FirstLetter/N         a read-only box with N items whose first letters
//                         run through the alphabet: one letter key to idle
//                         (vok jumps to the next item of that letter; the
//                         floor finds it in a table of positions per
//                         letter, selects it, brings it into view and shows
//                         its text; Motif's box does nothing)

#include "Runner.h"

#include <Vok/ComboBox.h>

#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <Xm/BulletinB.h>
#include <Xm/ComboBox.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <unistd.h>
#include <unordered_map>

namespace vokbench {

namespace {

int ItemCount(Widget list) {
    int count = 0;
    XtVaGetValues(list, XmNitemCount, &count, nullptr);
    return count;
}

Box NewBox(Kind kind, Widget parent, bool editable) {
    Box box = MakeBox(kind, parent, editable);
    if (!box.top)
        throw std::runtime_error("the box could not be created");
    return box;
}

// Pieces of work per measurement: about `total` items' worth, at least one.
int Reps(int n, int total) { return std::max(1, (Quick() ? total / 4 : total) / std::max(n, 1)); }

class CreateDestroyTrial : public Trial {
public:
    explicit CreateDestroyTrial(Kind kind) : kind_(kind) {}
    Sample Measure() override {
        const int reps = Quick() ? 5 : 20;
        PieceTimes times;
        for (int i = 0; i < reps; ++i) {
            times.Start();
            Box box = NewBox(kind_, g.board, true);
            Drain();
            if (!XtIsRealized(box.top))
                throw std::runtime_error("the box was not realized");
            DestroyBox(box);
            times.Stop();
        }
        return times.Result();
    }

private:
    Kind kind_;
};

std::size_t HeapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::size_t Resident() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Each measurement makes its boxes in a fresh holder after a box of the
// kind was made once, so that what every box of the kind shares (class
// records, fonts, translations) is not counted.
class MemoryTrial : public Trial {
public:
    explicit MemoryTrial(Kind kind) : kind_(kind) {}
    Sample Measure() override {
        const int boxes = Quick() ? 50 : 300;
        Box first = NewBox(kind_, g.board, true);
        Drain();
        DestroyBox(first);
        Widget holder = XtVaCreateManagedWidget("holder", xmBulletinBoardWidgetClass, g.board,
                                                XmNresizePolicy, XmRESIZE_NONE, nullptr);
        Drain();
        // Memory freed before is given back, so that the boxes must touch
        // pages of their own to be counted resident.
        malloc_trim(0);
        const std::size_t heap0 = HeapInUse(), rss0 = Resident();
        Stopwatch watch;
        watch.Start();
        for (int i = 0; i < boxes; ++i)
            NewBox(kind_, holder, true);
        Drain();
        watch.Stop();
        Sample sample{
            {"heap_per_box", (static_cast<double>(HeapInUse()) - heap0) / boxes},
            {"rss_per_box", (static_cast<double>(Resident()) - rss0) / boxes},
            {"us", watch.us() / boxes},
        };
        XtDestroyWidget(holder);
        Drain();
        return sample;
    }

private:
    Kind kind_;
};

class AddTrial : public Trial {
public:
    AddTrial(Kind kind, int n, bool one_call) : kind_(kind), n_(n), one_call_(one_call), strings_(n) {}
    Sample Measure() override {
        const int reps = Reps(n_, 2000);
        PieceTimes watch;
        for (int r = 0; r < reps; ++r) {
            Box box = NewBox(kind_, g.board, true);
            Drain();
            watch.Start();
            if (one_call_) {
                if (kind_ == Kind::Vok)
                    VokComboBoxAddItems(box.top, strings_.items.data(), n_, 0);
                else
                    XmListAddItems(box.list, strings_.items.data(), n_, 0);
            } else {
                for (XmString s : strings_.items) {
                    switch (kind_) {
                    case Kind::Vok: VokComboBoxAddItem(box.top, s, 0); break;
                    case Kind::Motif: XmComboBoxAddItem(box.top, s, 0, False); break;
                    case Kind::Floor: XmListAddItem(box.list, s, 0); break;
                    case Kind::A11y: break;
                    }
                }
            }
            Drain();
            watch.Stop();
            const bool all = ItemCount(box.list) == n_;
            DestroyBox(box);
            if (!all)
                throw std::runtime_error("the list did not take every item");
        }
        return watch.Result();
    }

private:
    Kind kind_;
    int n_;
    bool one_call_;
    Strings strings_;
};

// The position each item of the sequence belongs at among those before it
// (1-based, after equal ones), counted with a Fenwick tree over the ranks.
std::vector<int> SortedPositions(const std::vector<std::string> &texts) {
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> tree(sorted.size() + 1, 0), positions;
    for (const std::string &t : texts) {
        const int rank =
            static_cast<int>(std::upper_bound(sorted.begin(), sorted.end(), t) - sorted.begin());
        int before = 0; // items inserted so far that are <= t
        for (int i = rank; i > 0; i -= i & -i)
            before += tree[i];
        positions.push_back(before + 1);
        for (int i = rank; i < static_cast<int>(tree.size()); i += i & -i)
            ++tree[i];
    }
    return positions;
}

struct CompareCount {
    long total = 0;
    long over = 0; // insertions that took more than floor(log2 n) + 1
    long this_item = 0;
    int worst_excess = -1000;
    XmString new_item = nullptr;
};

void CountingSort(Widget, XtPointer client, XtPointer call) {
    auto *count = static_cast<CompareCount *>(client);
    auto *record = static_cast<VokComboBoxSortingCallbackStruct *>(call);
    switch (record->operation) {
    case XmOP_INIT:
        count->this_item = 0;
        count->new_item = record->item;
        break;
    case XmOP_COMPARE: {
        ++count->this_item;
        ++count->total;
        char *a = nullptr, *b = nullptr;
        XmStringGetLtoR(count->new_item, const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &a);
        XmStringGetLtoR(record->item, const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &b);
        record->result = std::strcmp(a ? a : "", b ? b : "");
        XtFree(a);
        XtFree(b);
        break;
    }
    default: break;
    }
}

class SortedInsertTrial : public Trial {
public:
    SortedInsertTrial(Kind kind, int n) : kind_(kind), n_(n), strings_(n, Order::Shuffled) {
        if (kind == Kind::Floor)
            positions_ = SortedPositions(strings_.texts);
    }
    Sample Measure() override {
        const int reps = Reps(n_, 2000);
        PieceTimes watch;
        for (int r = 0; r < reps; ++r) {
            Box box = NewBox(kind_, g.board, true);
            if (kind_ == Kind::Vok)
                XtVaSetValues(box.top, XmNsorted, True, nullptr);
            Drain();
            watch.Start();
            if (kind_ == Kind::Vok) {
                for (XmString s : strings_.items)
                    VokComboBoxAddItem(box.top, s, 0);
            } else {
                for (int i = 0; i < n_; ++i)
                    XmListAddItemUnselected(box.list, strings_.items[i], positions_[i]);
            }
            Drain();
            watch.Stop();
            const bool ordered = Ordered(box.list);
            DestroyBox(box);
            if (!ordered)
                throw std::runtime_error("the list is not in order");
        }
        return watch.Result();
    }
    // The comparisons the sorted box's search makes, through a sorting
    // callback that compares the texts as the built-in search does.
    Sample Extra() override {
        if (kind_ != Kind::Vok)
            return {};
        Arg args[2];
        XtSetArg(args[0], XmNeditable, True);
        XtSetArg(args[1], XmNsorted, True);
        Widget combo = VokCreateComboBox(g.board, const_cast<String>("counted"), args, 2);
        CompareCount count;
        XtAddCallback(combo, XmNsortingCallback, CountingSort, &count);
        int n = 0;
        for (XmString s : strings_.items) {
            VokComboBoxAddItem(combo, s, 0);
            if (n > 0) {
                const int bound = static_cast<int>(std::floor(std::log2(n))) + 1;
                count.worst_excess =
                    std::max(count.worst_excess, static_cast<int>(count.this_item) - bound);
                count.over += count.this_item > bound;
            }
            ++n;
        }
        XtDestroyWidget(combo);
        Drain();
        return {
            {"cmp_per_item", static_cast<double>(count.total) / std::max(n, 1)},
            {"cmp_bound_final", std::floor(std::log2(std::max(n - 1, 1))) + 1},
            {"cmp_over_bound", static_cast<double>(count.over)},
            {"cmp_worst_excess", static_cast<double>(count.worst_excess)},
        };
    }

private:
    bool Ordered(Widget list) const {
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
        bool ordered = count == n_;
        for (int i = 0; ordered && i < count; ++i) {
            char want[32];
            std::snprintf(want, sizeof want, "Item %06d", i + 1);
            char *t = nullptr;
            ordered = XmStringGetLtoR(items[i], const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &t) &&
                      std::strcmp(t, want) == 0;
            XtFree(t);
        }
        return ordered;
    }

    Kind kind_;
    int n_;
    Strings strings_;
    std::vector<int> positions_;
};

std::string TextOf(Widget text) {
    char *value = XmTextFieldGetString(text);
    std::string s = value ? value : "";
    XtFree(value);
    return s;
}


// A box with N items, given the keyboard focus before each measurement.
class FocusedTrial : public Trial {
public:
    FocusedTrial(Kind kind, bool editable, int n, Order order, const char *text)
        : kind_(kind), strings_(n, order), box_(NewBox(kind, g.board, editable)) {
        XmListAddItems(box_.list, strings_.items.data(), n, 0);
        if (text) {
            XmTextFieldSetString(box_.text, const_cast<char *>(text));
            XmTextFieldSetInsertionPosition(box_.text,
                                            static_cast<XmTextPosition>(std::strlen(text)));
        }
        FocusWindow();
    }
    ~FocusedTrial() override { DestroyBox(box_); }
    void Enter() override {
        XmProcessTraversal(box_.text, XmTRAVERSE_CURRENT);
        DrainAll();
        if (XmGetFocusWidget(g.shell) != box_.text)
            throw std::runtime_error("the text field did not take the focus");
    }
    Sample Measure() override {
        const int pieces = Quick() ? 10 : 25;
        PieceTimes times;
        for (int i = 0; i < pieces; ++i) {
            times.Start();
            for (int k = 0; k < KeysPerPiece(); ++k) {
                TypeKey(NextKey());
                Drain();
            }
            times.Stop();
        }
        return times.Result();
    }

protected:
    virtual KeySym NextKey() = 0;
    // Keys timed together as one piece.
    virtual int KeysPerPiece() const { return 1; }

    Kind kind_;
    Strings strings_;
    Box box_;
};

// select false: the keys alternate between "x" and BackSpace after the
// text "Item 00000", a prefix of items that equals none, so that the list's
// selection stays empty.  select true: they alternate between "1" and
// BackSpace, so that the text alternately equals the first item and the
// prefix, and a box that follows the text selects and deselects it at
// every key.
class KeystrokeTrial : public FocusedTrial {
public:
    KeystrokeTrial(Kind kind, int n, bool select)
        : FocusedTrial(kind, true, n, Order::Sequential, "Item 00000"), select_(select) {
        if (kind == Kind::Floor && select) {
            for (int i = 0; i < n; ++i)
                positions_.emplace(strings_.texts[i], i + 1);
            XtAddCallback(box_.text, XmNvalueChangedCallback, FloorFollow, this);
        }
    }
    Sample Extra() override {
        Enter();
        if (typed_) {
            TypeKey(XK_BackSpace);
            Drain();
        }
        TypeKey(select_ ? XK_1 : XK_x);
        Drain();
        typed_ = true;
        const std::string want = select_ ? "Item 000001" : "Item 00000x";
        if (TextOf(box_.text) != want)
            throw std::runtime_error("the keys did not reach the text field: \"" + TextOf(box_.text) + "\"");
        if (kind_ != Kind::Motif && FirstSelected(box_.list) != (select_ ? 1 : 0))
            throw std::runtime_error("the selection does not follow the text");
        return {};
    }

private:
    KeySym NextKey() override {
        typed_ = !typed_;
        return typed_ ? (select_ ? XK_1 : XK_x) : XK_BackSpace;
    }
    // A selecting key and the deselecting one after it, timed together: a
    // batch of single keys of two so different costs would have its median
    // on one kind or the other, by the parity of the batch.
    int KeysPerPiece() const override { return select_ ? 2 : 1; }
    // The floor's least: a direct lookup, then one select or deselect.
    static void FloorFollow(Widget text, XtPointer client, XtPointer) {
        auto *self = static_cast<KeystrokeTrial *>(client);
        char *value = XmTextFieldGetString(text);
        auto found = self->positions_.find(value ? value : "");
        XtFree(value);
        if (found != self->positions_.end())
            XmListSelectPos(self->box_.list, found->second, False);
        else
            XmListDeselectAllItems(self->box_.list);
    }

    bool select_;
    bool typed_ = false;
    std::unordered_map<std::string, int> positions_;
};

// The keys alternate between "k" and "q".
class FirstLetterTrial : public FocusedTrial {
public:
    FirstLetterTrial(Kind kind, int n) : FocusedTrial(kind, false, n, Order::Lettered, nullptr) {
        if (kind == Kind::Floor) {
            for (int i = 0; i < n; ++i)
                by_letter_[static_cast<unsigned char>(strings_.texts[i][0]) - 'a'].push_back(i + 1);
            XtAddEventHandler(box_.text, KeyPressMask, False, FloorJump, this);
        }
    }
    Sample Extra() override {
        if (kind_ == Kind::Motif)
            return {};
        // The last key was the other letter's; the selection starts with it.
        const std::string text = TextOf(box_.text);
        if (text.empty() || text[0] != (k_ ? 'k' : 'q'))
            throw std::runtime_error("the letters did not select their items");
        const int pos = FirstSelected(box_.list);
        if (pos == 0 || strings_.texts[pos - 1] != text)
            throw std::runtime_error("the item shown is not the one selected");
        return {};
    }

private:
    KeySym NextKey() override {
        k_ = !k_;
        return k_ ? XK_k : XK_q;
    }
    // The floor's least: the next position of the letter from a table,
    // selected, brought into view and shown in the text field.
    static void FloorJump(Widget, XtPointer client, XEvent *event, Boolean *) {
        auto *self = static_cast<FirstLetterTrial *>(client);
        char c = 0;
        if (XLookupString(&event->xkey, &c, 1, nullptr, nullptr) != 1 || !std::isalpha(c))
            return;
        const std::vector<int> &at = self->by_letter_[std::tolower(c) - 'a'];
        if (at.empty())
            return;
        auto next = std::upper_bound(at.begin(), at.end(), self->selected_);
        const int pos = next == at.end() ? at.front() : *next;
        FloorShow(self->box_, pos, self->strings_.texts[pos - 1].c_str());
        self->selected_ = pos;
    }

    bool k_ = false;
    int selected_ = 0;
    std::vector<int> by_letter_[26];
};

constexpr int kSizes[] = {100, 1000, 10000, 100000};
const std::vector<Kind> kAll = {Kind::Vok, Kind::Motif, Kind::Floor};

template <typename T, typename... Args>
void Add(const std::string &name, int n, int slices, std::vector<Kind> kinds, Args... args) {
    AddWorkload({name, n ? std::to_string(n) : std::string(), std::move(kinds),
                 [=](Kind kind) -> std::unique_ptr<Trial> {
                     return std::make_unique<T>(kind, args...);
                 },
                 false, 0, slices});
}

} // namespace

void RegisterComboBoxWorkloads() {
    // Workloads of many short pieces measure four slices a round, the
    // keystrokes (the cheapest, and the targets nearest their figures) eight.
    Add<CreateDestroyTrial>("CreateDestroy", 0, 4, kAll);
    Add<MemoryTrial>("Memory", 0, 1, kAll);
    // Lists up to 10 000 items are filled three times a round.
    for (int n : kSizes)
        // Motif's XmComboBoxAddItem takes some 17 s for 100 000 items.
        Add<AddTrial>("AddOneByOne", n, n < 100000 ? 3 : 1, n < 100000 ? kAll : std::vector{Kind::Vok, Kind::Floor},
                      n, false);
    for (int n : kSizes)
        // One call is short and as costly for the kinds alike: six slices.
        Add<AddTrial>("AddInOneCall", n, n < 100000 ? 6 : 1, kAll, n, true);
    for (int n : kSizes)
        Add<SortedInsertTrial>("SortedInsert", n, n < 100000 ? 3 : 1, {Kind::Vok, Kind::Floor}, n);
    for (int n : kSizes)
        Add<KeystrokeTrial>("Keystroke", n, 8, kAll, n, false);
    for (int n : kSizes)
        Add<KeystrokeTrial>("KeystrokeSelect", n, 8, kAll, n, true);
    for (int n : kSizes)
        Add<FirstLetterTrial>("FirstLetter", n, 4, kAll, n);
}

} // namespace vokbench
