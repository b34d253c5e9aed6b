// Combo box benchmarks: this library's combo box beside Motif's XmComboBox
// and beside the floor (a bare XmTextField and an override shell holding a
// scrolled XmList); see BenchSupport.h for the three kinds.  Names are
// Workload/kind[/N]:
//
//   CreateDestroy/<kind>      create a managed box in the realized window
//                             (so it is realized), handle the events that
//                             brings, destroy it
//   Memory/<kind>             1000 boxes created and realized: heap bytes
//                             (mallinfo2) and resident bytes per box
//   AddOneByOne/<kind>/N      N items added one at a time to an empty box
//                             (vok VokComboBoxAddItem, motif
//                             XmComboBoxAddItem, floor XmListAddItem)
//   AddInOneCall/<kind>/N     N items in one call (vok VokComboBoxAddItems,
//                             motif and floor XmListAddItems on the list)
//   SortedInsert/<kind>/N     N shuffled items into a sorted box (vok,
//                             XmNsorted) or at the position each belongs
//                             (floor, XmListAddItemUnselected); the counters
//                             give the comparisons of the vok box's search
//   Keystroke/<kind>/N        an editable box with N items holding the
//                             focus: one key through XTest, to idle; the
//                             text never equals an item
//   KeystrokeSelect/<kind>/N  the same, with keys that make the text
//                             alternately equal the first item and a prefix
//                             of it: a vok box selects and deselects the item
//   FirstLetter/<kind>/N      a read-only box with N items whose first
//                             letters run through the alphabet: one letter
//                             key to idle (the vok box jumps to the next
//                             item of that letter)

#include "BenchSupport.h"

#include <Vok/ComboBox.h>

#include <X11/keysym.h>
#include <Xm/BulletinB.h>
#include <Xm/ComboBox.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace vokbench {

namespace {

int ItemCount(Widget list) {
    int count = 0;
    XtVaGetValues(list, XmNitemCount, &count, nullptr);
    return count;
}

// A fresh box for one timed piece of work, made and destroyed untimed.
Box FreshBox(benchmark::State &state, Kind kind, bool editable) {
    state.PauseTiming();
    Box box = MakeBox(kind, g.board, editable);
    if (!box.top)
        state.SkipWithError("the box could not be created");
    Drain();
    state.ResumeTiming();
    return box;
}

void CreateDestroy(benchmark::State &state, Kind kind) {
    UseWindowManager(false);
    for (auto _ : state) {
        Box box = MakeBox(kind, g.board, true);
        if (!box.top) {
            state.SkipWithError("the box could not be created");
            break;
        }
        Drain();
        if (!XtIsRealized(box.top)) {
            state.SkipWithError("the box was not realized");
            break;
        }
        DestroyBox(box);
    }
}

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

void Memory(benchmark::State &state, Kind kind) {
    UseWindowManager(false);
    constexpr int kBoxes = 1000;
    double heap = 0, rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One box first, so that what every box of the kind shares (class
        // records, fonts, translations) is not counted.
        Box first = MakeBox(kind, g.board, true);
        Drain();
        DestroyBox(first);
        Widget holder = XtVaCreateManagedWidget("holder", xmBulletinBoardWidgetClass, g.board,
                                                XmNresizePolicy, XmRESIZE_NONE, nullptr);
        Drain();
        // Memory freed before is given back, so that the boxes must touch
        // pages of their own to be counted resident.
        malloc_trim(0);
        const std::size_t heap0 = HeapInUse(), rss0 = Resident();
        state.ResumeTiming();
        for (int i = 0; i < kBoxes; ++i)
            MakeBox(kind, holder, true);
        Drain();
        state.PauseTiming();
        heap = (static_cast<double>(HeapInUse()) - heap0) / kBoxes;
        rss = (static_cast<double>(Resident()) - rss0) / kBoxes;
        XtDestroyWidget(holder);
        Drain();
        state.ResumeTiming();
    }
    state.counters["heap_per_box"] = heap;
    state.counters["rss_per_box"] = rss;
}

void AddOneByOne(benchmark::State &state, Kind kind) {
    UseWindowManager(false);
    const int n = static_cast<int>(state.range(0));
    Strings strings(n);
    for (auto _ : state) {
        Box box = FreshBox(state, kind, true);
        if (!box.top)
            break;
        for (XmString s : strings.items) {
            switch (kind) {
            case Kind::Vok: VokComboBoxAddItem(box.top, s, 0); break;
            case Kind::Motif: XmComboBoxAddItem(box.top, s, 0, False); break;
            case Kind::Floor: XmListAddItem(box.list, s, 0); break;
            }
        }
        Drain();
        state.PauseTiming();
        const bool all = ItemCount(box.list) == n;
        DestroyBox(box);
        state.ResumeTiming();
        if (!all) {
            state.SkipWithError("the list did not take every item");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void AddInOneCall(benchmark::State &state, Kind kind) {
    UseWindowManager(false);
    const int n = static_cast<int>(state.range(0));
    Strings strings(n);
    for (auto _ : state) {
        Box box = FreshBox(state, kind, true);
        if (!box.top)
            break;
        if (kind == Kind::Vok)
            VokComboBoxAddItems(box.top, strings.items.data(), n, 0);
        else
            XmListAddItems(box.list, strings.items.data(), n, 0);
        Drain();
        state.PauseTiming();
        const bool all = ItemCount(box.list) == n;
        DestroyBox(box);
        state.ResumeTiming();
        if (!all) {
            state.SkipWithError("the list did not take every item");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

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

// The comparisons the sorted box's search makes, through a sorting
// callback that compares the texts as the built-in search does.
void CountComparisons(benchmark::State &state, const Strings &strings) {
    Arg args[2];
    XtSetArg(args[0], XmNeditable, True);
    XtSetArg(args[1], XmNsorted, True);
    Widget combo = VokCreateComboBox(g.board, const_cast<String>("counted"), args, 2);
    CompareCount count;
    XtAddCallback(combo, XmNsortingCallback, CountingSort, &count);
    int n = 0;
    for (XmString s : strings.items) {
        VokComboBoxAddItem(combo, s, 0);
        if (n > 0) {
            const int bound = static_cast<int>(std::floor(std::log2(n))) + 1;
            count.worst_excess = std::max(count.worst_excess, static_cast<int>(count.this_item) - bound);
            count.over += count.this_item > bound;
        }
        ++n;
    }
    XtDestroyWidget(combo);
    Drain();
    state.counters["cmp_per_item"] = static_cast<double>(count.total) / std::max(n, 1);
    state.counters["cmp_bound_final"] = std::floor(std::log2(std::max(n - 1, 1))) + 1;
    state.counters["cmp_over_bound"] = static_cast<double>(count.over);
    state.counters["cmp_worst_excess"] = count.worst_excess;
}

void SortedInsert(benchmark::State &state, Kind kind) {
    UseWindowManager(false);
    const int n = static_cast<int>(state.range(0));
    Strings strings(n, Order::Shuffled);
    const std::vector<int> positions =
        kind == Kind::Floor ? SortedPositions(strings.texts) : std::vector<int>{};
    for (auto _ : state) {
        state.PauseTiming();
        Box box = MakeBox(kind, g.board, true);
        if (!box.top) {
            state.SkipWithError("the box could not be created");
            break;
        }
        if (kind == Kind::Vok)
            XtVaSetValues(box.top, XmNsorted, True, nullptr);
        Drain();
        state.ResumeTiming();
        if (kind == Kind::Vok) {
            for (XmString s : strings.items)
                VokComboBoxAddItem(box.top, s, 0);
        } else {
            for (int i = 0; i < n; ++i)
                XmListAddItemUnselected(box.list, strings.items[i], positions[i]);
        }
        Drain();
        state.PauseTiming();
        // Both lists must now hold the items in order.
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(box.list, XmNitems, &items, XmNitemCount, &count, nullptr);
        bool ordered = count == n;
        for (int i = 0; ordered && i < count; ++i) {
            char want[32];
            std::snprintf(want, sizeof want, "Item %06d", i + 1);
            char *t = nullptr;
            ordered = XmStringGetLtoR(items[i], const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &t) &&
                      std::strcmp(t, want) == 0;
            XtFree(t);
        }
        DestroyBox(box);
        state.ResumeTiming();
        if (!ordered) {
            state.SkipWithError("the list is not in order");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (kind == Kind::Vok)
        CountComparisons(state, strings);
}

// A box with N items holding the keyboard focus.
Box FocusedBox(benchmark::State &state, Kind kind, bool editable, const Strings &strings,
               const char *text) {
    UseWindowManager(false);
    Box box = MakeBox(kind, g.board, editable);
    if (!box.top) {
        state.SkipWithError("the box could not be created");
        return box;
    }
    XmListAddItems(box.list, const_cast<XmString *>(strings.items.data()),
                   static_cast<int>(strings.items.size()), 0);
    if (text) {
        XmTextFieldSetString(box.text, const_cast<char *>(text));
        XmTextFieldSetInsertionPosition(box.text, static_cast<XmTextPosition>(std::strlen(text)));
    }
    FocusWindow();
    XmProcessTraversal(box.text, XmTRAVERSE_CURRENT);
    DrainAll();
    return box;
}

std::string TextOf(Widget text) {
    char *value = XmTextFieldGetString(text);
    std::string s = value ? value : "";
    XtFree(value);
    return s;
}

int FirstSelected(Widget list) {
    int *positions = nullptr, count = 0;
    if (!XmListGetSelectedPos(list, &positions, &count))
        return 0;
    const int first = count > 0 ? positions[0] : 0;
    XtFree(reinterpret_cast<char *>(positions));
    return first;
}

// select false: the keys alternate between "x" and BackSpace after the
// text "Item 00000", a prefix of items that equals none, so that the list's
// selection stays empty.  select true: they alternate between "1" and
// BackSpace, so that the text alternately equals the first item and the
// prefix, and a combo box that follows the text selects and deselects it at
// every key.
void Keystroke(benchmark::State &state, Kind kind, bool select) {
    const int n = static_cast<int>(state.range(0));
    Strings strings(n);
    Box box = FocusedBox(state, kind, true, strings, "Item 00000");
    if (!box.top)
        return;
    const KeySym key = select ? XK_1 : XK_x;
    bool typed = false;
    // Twice untimed: the first keystroke may prepare what later ones use.
    for (int i = 0; i < 2; ++i) {
        TypeKey(typed ? XK_BackSpace : key);
        Drain();
        typed = !typed;
    }
    for (auto _ : state) {
        TypeKey(typed ? XK_BackSpace : key);
        Drain();
        typed = !typed;
    }
    if (typed) {
        TypeKey(XK_BackSpace);
        Drain();
    }
    TypeKey(key);
    Drain();
    const std::string want = select ? "Item 000001" : "Item 00000x";
    if (TextOf(box.text) != want)
        state.SkipWithError("the keys did not reach the text field");
    else if (kind == Kind::Vok && FirstSelected(box.list) != (select ? 1 : 0))
        state.SkipWithError("the selection does not follow the text");
    DestroyBox(box);
}

void FirstLetter(benchmark::State &state, Kind kind) {
    const int n = static_cast<int>(state.range(0));
    Strings strings(n, Order::Lettered);
    Box box = FocusedBox(state, kind, false, strings, nullptr);
    if (!box.top)
        return;
    bool k = true;
    for (int i = 0; i < 2; ++i) {
        TypeKey(k ? XK_k : XK_q);
        Drain();
        k = !k;
    }
    for (auto _ : state) {
        TypeKey(k ? XK_k : XK_q);
        Drain();
        k = !k;
    }
    if (kind == Kind::Vok) {
        // The last key was the other letter's; the selection starts with it.
        const std::string text = TextOf(box.text);
        if (text.empty() || text[0] != (k ? 'q' : 'k'))
            state.SkipWithError("the letters did not select their items");
    }
    DestroyBox(box);
}

constexpr Kind kAll[] = {Kind::Vok, Kind::Motif, Kind::Floor};
constexpr int kSizes[] = {100, 1000, 10000, 100000};

template <typename Fn>
void Register(const char *workload, Fn fn, Kind kind, int n) {
    std::string name = std::string(workload) + "/" + KindName(kind);
    auto *b = benchmark::RegisterBenchmark(name.c_str(), [fn, kind](benchmark::State &s) {
        fn(s, kind);
    });
    b->Args({n})->Unit(benchmark::kMicrosecond)->UseRealTime();
    // The largest lists take long per run: one run is enough.
    if (n >= 100000)
        b->Iterations(1)->Repetitions(1);
    else if (n >= 10000)
        b->MinTime(0.2);
    else
        b->MinTime(0.1);
}

} // namespace

void RegisterComboBoxBenchmarks() {
    for (Kind kind : kAll) {
        std::string name = std::string("CreateDestroy/") + KindName(kind);
        benchmark::RegisterBenchmark(name.c_str(), [kind](benchmark::State &s) {
            CreateDestroy(s, kind);
        })->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.2);
    }
    for (Kind kind : kAll) {
        std::string name = std::string("Memory/") + KindName(kind);
        benchmark::RegisterBenchmark(name.c_str(), [kind](benchmark::State &s) {
            Memory(s, kind);
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    }
    for (int n : kSizes)
        for (Kind kind : kAll)
            Register("AddOneByOne", AddOneByOne, kind, n);
    for (int n : kSizes)
        for (Kind kind : kAll)
            Register("AddInOneCall", AddInOneCall, kind, n);
    for (int n : kSizes)
        for (Kind kind : {Kind::Vok, Kind::Floor})
            Register("SortedInsert", SortedInsert, kind, n);
    for (bool select : {false, true}) {
        for (int n : kSizes) {
            for (Kind kind : kAll) {
                std::string name =
                    std::string(select ? "KeystrokeSelect/" : "Keystroke/") + KindName(kind);
                benchmark::RegisterBenchmark(name.c_str(), [kind, select](benchmark::State &s) {
                    Keystroke(s, kind, select);
                })->Args({n})->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.2);
            }
        }
    }
    for (int n : kSizes) {
        for (Kind kind : kAll) {
            std::string name = std::string("FirstLetter/") + KindName(kind);
            benchmark::RegisterBenchmark(name.c_str(), [kind](benchmark::State &s) {
                FirstLetter(s, kind);
            })->Args({n})->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.2);
        }
    }
}

} // namespace vokbench
