// The combo box's item list functions: sorted insertion by byte order and
// by the application's sortingCallback, and the bookkeeping that keeps the
// list's selection and the text field in step after items are added,
// deleted, replaced and selected, in editable and read-only combo boxes.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/ComboBox.h>
#include <Xm/List.h>
#include <Xm/ListP.h>
#include <Xm/TextF.h>

#include <Xm/PushB.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace combotest;
using Texts = std::vector<std::string>;
using Positions = std::vector<int>;

// An XmString the test owns.
class Str {
public:
    explicit Str(const std::string &text)
        : s_(XmStringCreateLocalized(const_cast<char *>(text.c_str()))) {}
    // A string whose only segment is in a character set other than the
    // default one: it has no text for the default set.
    static Str Foreign(const std::string &text) {
        return Str(
            XmStringCreate(const_cast<char *>(text.c_str()), const_cast<char *>("ISO8859-1")));
    }
    ~Str() { XmStringFree(s_); }
    Str(Str &&o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    Str(const Str &) = delete;
    Str &operator=(const Str &) = delete;
    operator XmString() const { return s_; }

private:
    explicit Str(XmString s) : s_(s) {}
    XmString s_;
};

// Owned strings and the plain array the list functions take.
struct StrArray {
    explicit StrArray(const Texts &texts) {
        for (const auto &t : texts)
            owned.emplace_back(t);
        for (const auto &s : owned)
            array.push_back(s);
    }
    std::vector<Str> owned;
    std::vector<XmString> array;
    XmString *data() { return array.data(); }
    int size() const { return static_cast<int>(array.size()); }
};

std::string TextOfItem(XmString item) {
    char *text = nullptr;
    if (!XmStringGetLtoR(item, const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &text))
        return "<no text>";
    std::string s = text;
    XtFree(text);
    return s;
}

class Items : public voktest::XTestCase {
protected:
    // A combo box in the board, its selections and text changes recorded.
    Widget Recorded(const Resources &resources = {}) {
        Widget w = Create(board, resources);
        RecordLists(log, w, {kSelection, kValueChanged});
        return w;
    }
    // The same holding the items given, unselected.
    Widget RecordedWith(const Texts &texts, const Resources &resources = {}) {
        Widget w = Recorded(resources);
        StrArray items(texts);
        XmListAddItemsUnselected(List(w), items.data(), items.size(), 0);
        return w;
    }

    static Texts ItemsOf(Widget w) {
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(List(w), XmNitems, &items, XmNitemCount, &count, nullptr);
        Texts out;
        for (int i = 0; i < count; ++i)
            out.push_back(TextOfItem(items[i]));
        return out;
    }
    std::vector<std::string> Order() const { return CalledLists(log); }
};

// --- Sorted insertion -------------------------------------------------------

// What a sortingCallback saw on one call.
struct SortCall {
    int operation = 0;
    int reason = 0;
    XEvent *event = nullptr;
    XmString item = nullptr;
    XtPointer item_internal = nullptr;
    int result = 0; // as the call found it
    const void *record = nullptr;
};

// An application's comparison: byte order of the texts, the new item's text
// held in item_internal from INIT to DONE; or one that never sets result.
struct Sorter {
    enum class Mode { ByteOrder, NeverSets } mode = Mode::ByteOrder;
    std::vector<SortCall> calls;
    Texts compared;    // the list items' texts, one per COMPARE
    int left_over = 0; // item_internal texts not freed by a DONE

    static void Called(Widget, XtPointer client, XtPointer call) {
        auto *self = static_cast<Sorter *>(client);
        auto *r = static_cast<VokComboBoxSortingCallbackStruct *>(call);
        self->calls.push_back(
            {r->operation, r->reason, r->event, r->item, r->item_internal, r->result, r});
        if (self->mode == Mode::NeverSets)
            return;
        switch (r->operation) {
        case XmOP_INIT:
            r->item_internal = XtNewString(TextOfItem(r->item).c_str());
            ++self->left_over;
            break;
        case XmOP_COMPARE: {
            std::string other = TextOfItem(r->item);
            self->compared.push_back(other);
            int c = std::strcmp(static_cast<char *>(r->item_internal), other.c_str());
            // A value other than 1, so that the preset of the next call shows.
            r->result = c < 0 ? -7 : c > 0 ? 7 : 0;
            break;
        }
        case XmOP_DONE:
            XtFree(static_cast<char *>(r->item_internal));
            --self->left_over;
            break;
        }
    }
    int Count(int operation) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const SortCall &c) {
            return c.operation == operation;
        }));
    }
};

TEST_F(Items, SortedInsertionIntoAnEmptyListCallsNothing) {
    for (bool with_callback : {false, true}) {
        SCOPED_TRACE(with_callback);
        Widget w = Recorded({{XmNsorted, True}});
        Sorter sorter;
        if (with_callback)
            XtAddCallback(w, XmNsortingCallback, Sorter::Called, &sorter);
        VokComboBoxAddItem(w, Str("only"), 7);
        EXPECT_EQ(ItemsOf(w), Texts{"only"});
        EXPECT_TRUE(sorter.calls.empty()) << "not even XmOP_INIT";
        XtDestroyWidget(w);
    }
}

// The same searches by the widget's byte order and by an application's byte
// order: the same places, and through the callback the items compared.
TEST_F(Items, SortedInsertionPlaces) {
    struct Case {
        Texts list;
        std::string item;
        int position;
        Texts compared;
    } cases[] = {
        {{"b", "d"}, "c", 2, {"b", "d"}},
        // The first comparison meets the equal item: right after it.
        {{"a", "b", "c"}, "b", 3, {"b"}},
        // Among equal items the search stops at the first one it meets.
        {{"b", "b", "b", "b"}, "b", 3, {"b"}},
        {{"a", "b", "b", "b", "c"}, "b", 4, {"b"}},
        // Bytes: capitals sort before small letters.
        {{"a"}, "B", 1, {"a"}},
        {{"B"}, "a", 2, {"B"}},
        {{"apple", "apricot"}, "apples", 2, {"apple", "apricot"}},
        {{"a", "c", "e", "g", "i", "k", "m"}, "0", 1, {"g", "c", "a"}},
        {{"a", "c", "e", "g", "i", "k", "m"}, "z", 8, {"g", "k", "m"}},
        {{"a", "c", "e", "g", "i", "k", "m"}, "j", 6, {"g", "k", "i"}},
    };
    for (bool with_callback : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE((with_callback ? "callback, " : "text, ") + c.item);
            Widget w = RecordedWith(c.list, {{XmNsorted, True}});
            Sorter sorter;
            if (with_callback)
                XtAddCallback(w, XmNsortingCallback, Sorter::Called, &sorter);
            // The position given is ignored.
            VokComboBoxAddItem(w, Str(c.item), 1);
            Texts expected = c.list;
            expected.insert(expected.begin() + (c.position - 1), c.item);
            EXPECT_EQ(ItemsOf(w), expected);
            if (with_callback) {
                EXPECT_EQ(sorter.compared, c.compared);
                EXPECT_EQ(sorter.left_over, 0);
            }
            XtDestroyWidget(w);
        }
    }
}

// An item equal to the one the search met goes right after that one: the
// list's strings tell which is which where their texts cannot.
TEST_F(Items, EqualItemGoesAfterTheOneMet) {
    for (bool with_callback : {false, true}) {
        SCOPED_TRACE(with_callback ? "callback" : "text");
        Widget w = RecordedWith({"a", "b", "c"}, {{XmNsorted, True}});
        Sorter sorter;
        if (with_callback)
            XtAddCallback(w, XmNsortingCallback, Sorter::Called, &sorter);
        const XmString met = Item(w, 2);
        Str added("b");
        VokComboBoxAddItem(w, added, 1);
        ASSERT_EQ(ItemsOf(w), (Texts{"a", "b", "b", "c"}));
        EXPECT_EQ(Item(w, 2), met);
        EXPECT_NE(Item(w, 3), met);
        XtDestroyWidget(w);
    }
}

// Without text in the default character set an item compares as the empty
// string, on either side of the comparison.
TEST_F(Items, TextModeComparesAnItemWithoutTextAsEmpty) {
    {
        Widget w = Recorded({{XmNsorted, True}});
        XmListAddItemUnselected(List(w), Str::Foreign("zebra"), 0);
        VokComboBoxAddItem(w, Str("apple"), 0);
        EXPECT_EQ(ItemsOf(w), (Texts{"<no text>", "apple"}));
        XtDestroyWidget(w);
    }
    {
        Widget w = RecordedWith({"apple", "banana"}, {{XmNsorted, True}});
        VokComboBoxAddItem(w, Str::Foreign("zebra"), 0);
        EXPECT_EQ(ItemsOf(w), (Texts{"<no text>", "apple", "banana"}));
        // Two texts that are both missing are equal: after the one met.
        VokComboBoxAddItem(w, Str::Foreign("yak"), 0);
        EXPECT_EQ(ItemsOf(w), (Texts{"<no text>", "<no text>", "apple", "banana"}));
        XtDestroyWidget(w);
    }
}

// One record for the whole insertion: INIT with the new item and a zeroed
// record, one COMPARE per comparison with result preset to 1, DONE with the
// last item compared; what the callback stores stays until DONE.
TEST_F(Items, SortingCallbackProtocol) {
    Widget w = RecordedWith({"a", "c", "e", "g", "i", "k", "m"}, {{XmNsorted, True}});
    Sorter sorter;
    XtAddCallback(w, XmNsortingCallback, Sorter::Called, &sorter);
    Str item("j");
    VokComboBoxAddItem(w, item, 0);
    ASSERT_EQ(sorter.calls.size(), 5u);

    const SortCall &init = sorter.calls.front();
    EXPECT_EQ(init.operation, XmOP_INIT);
    EXPECT_EQ(init.item, static_cast<XmString>(item)) << "the caller's own string";
    EXPECT_EQ(init.item_internal, nullptr);
    EXPECT_EQ(init.result, 0);

    XtPointer internal = sorter.calls[1].item_internal;
    EXPECT_NE(internal, nullptr);
    // "g", "k" and "i", where they stand after the insertion.
    const int compared_pos[] = {4, 7, 5};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const SortCall &c = sorter.calls[i];
        EXPECT_EQ(c.operation, XmOP_COMPARE);
        EXPECT_EQ(c.result, 1) << "preset, whatever the last call left";
        EXPECT_EQ(c.item_internal, internal);
        EXPECT_EQ(c.item, Item(w, compared_pos[i - 1])) << "the list's own string";
    }
    const SortCall &done = sorter.calls.back();
    EXPECT_EQ(done.operation, XmOP_DONE);
    EXPECT_EQ(done.item, sorter.calls[3].item) << "the last item compared";
    EXPECT_EQ(done.item_internal, internal);
    EXPECT_EQ(done.result, 7) << "the callback's last answer, not rewritten";

    for (const SortCall &c : sorter.calls) {
        EXPECT_EQ(c.reason, XmCR_SORTING);
        EXPECT_EQ(c.event, nullptr);
        EXPECT_EQ(c.record, sorter.calls.front().record) << "one record";
    }
    EXPECT_EQ(sorter.left_over, 0);
    EXPECT_EQ(ItemsOf(w), (Texts{"a", "c", "e", "g", "i", "j", "k", "m"}));
}

// The comparison is the callbacks' answer as they leave it: a later
// callback that sets nothing keeps an earlier one's result.
TEST_F(Items, SortingCallbacksShareTheResult) {
    Widget w = RecordedWith({"b", "d"}, {{XmNsorted, True}});
    Sorter sorter, silent;
    silent.mode = Sorter::Mode::NeverSets;
    XtAddCallback(w, XmNsortingCallback, Sorter::Called, &sorter);
    XtAddCallback(w, XmNsortingCallback, Sorter::Called, &silent);
    VokComboBoxAddItem(w, Str("a"), 0);
    EXPECT_EQ(ItemsOf(w), (Texts{"a", "b", "d"}));
    ASSERT_EQ(silent.calls.size(), 3u);
    EXPECT_EQ(silent.calls[1].result, -7) << "the second callback sees the first one's answer";
}

// A callback that never answers leaves the preset: every new item goes last.
TEST_F(Items, SortingCallbackThatNeverSetsResultAppends) {
    Widget w = RecordedWith({"m"}, {{XmNsorted, True}});
    Sorter sorter;
    sorter.mode = Sorter::Mode::NeverSets;
    XtAddCallback(w, XmNsortingCallback, Sorter::Called, &sorter);
    Texts expected{"m"};
    for (const char *t : {"a", "z", "b", "m", "A"}) {
        SCOPED_TRACE(t);
        sorter.calls.clear();
        VokComboBoxAddItem(w, Str(t), 1);
        expected.push_back(t);
        EXPECT_EQ(ItemsOf(w), expected);
        EXPECT_EQ(sorter.Count(XmOP_INIT), 1);
        EXPECT_EQ(sorter.Count(XmOP_DONE), 1);
        EXPECT_GE(sorter.Count(XmOP_COMPARE), 1);
    }
}

// Once its last sortingCallback is gone, however it went, the box sorts by
// the texts again and calls nothing; a callback added back is asked again.
TEST_F(Items, SortingByTextAgainWhenTheCallbacksAreGone) {
    const struct {
        const char *how;
        void (*remove)(Widget w, Sorter *sorter);
    } removals[] = {
        {"XtRemoveCallback",
         [](Widget w, Sorter *sorter) {
             XtRemoveCallback(w, XmNsortingCallback, Sorter::Called, sorter);
         }},
        {"XtRemoveAllCallbacks",
         [](Widget w, Sorter *) { XtRemoveAllCallbacks(w, XmNsortingCallback); }},
        {"XtSetValues of an empty list",
         [](Widget w, Sorter *) {
             XtCallbackRec none[] = {{nullptr, nullptr}};
             XtVaSetValues(w, XmNsortingCallback, none, nullptr);
         }},
    };
    for (const auto &removal : removals) {
        SCOPED_TRACE(removal.how);
        Widget w = RecordedWith({"b", "d"}, {{XmNsorted, True}});
        // A callback that never sets the result appends, where the texts
        // would not put the item.
        Sorter sorter;
        sorter.mode = Sorter::Mode::NeverSets;
        XtAddCallback(w, XmNsortingCallback, Sorter::Called, &sorter);
        VokComboBoxAddItem(w, Str("a"), 0);
        EXPECT_EQ(ItemsOf(w), (Texts{"b", "d", "a"}));
        removal.remove(w, &sorter);
        ASSERT_EQ(XtHasCallbacks(w, XmNsortingCallback), XtCallbackHasNone);
        sorter.calls.clear();
        VokComboBoxAddItem(w, Str("c"), 0);
        EXPECT_EQ(ItemsOf(w), (Texts{"b", "c", "d", "a"}));
        EXPECT_TRUE(sorter.calls.empty());
        XtAddCallback(w, XmNsortingCallback, Sorter::Called, &sorter);
        VokComboBoxAddItem(w, Str("0"), 0);
        EXPECT_EQ(ItemsOf(w), (Texts{"b", "c", "d", "a", "0"}));
        EXPECT_EQ(sorter.Count(XmOP_INIT), 1);
        XtDestroyWidget(w);
    }
}

int FloorLog2(int n) {
    int r = 0;
    while (n > 1) {
        n /= 2;
        ++r;
    }
    return r;
}

// A few hundred random insertions, duplicates among them: the list stays
// sorted in both modes, and no insertion makes more than floor(log2 n) + 1
// comparisons.
TEST_F(Items, SortedInsertionsStaySortedWithinTheComparisonBound) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> length(1, 4), letter(0, 4);
    const char alphabet[] = "abcAB";
    Texts words;
    for (int i = 0; i < 300; ++i) {
        std::string word;
        for (int n = length(random); n > 0; --n)
            word += alphabet[letter(random)];
        words.push_back(word);
    }
    Texts sorted_words = words;
    std::sort(sorted_words.begin(), sorted_words.end());
    ASSERT_NE(std::adjacent_find(sorted_words.begin(), sorted_words.end()), sorted_words.end())
        << "equal items among them";

    Widget by_text = Recorded({{XmNsorted, True}});
    Widget by_callback = Recorded({{XmNsorted, True}});
    Sorter sorter;
    XtAddCallback(by_callback, XmNsortingCallback, Sorter::Called, &sorter);
    int most = 0;
    for (size_t n = 0; n < words.size(); ++n) {
        Str item(words[n]);
        VokComboBoxAddItem(by_text, item, 0);
        sorter.calls.clear();
        VokComboBoxAddItem(by_callback, item, 0);
        if (n == 0) {
            ASSERT_TRUE(sorter.calls.empty());
            continue;
        }
        ASSERT_EQ(sorter.Count(XmOP_INIT), 1) << n;
        ASSERT_EQ(sorter.Count(XmOP_DONE), 1) << n;
        ASSERT_EQ(sorter.calls.front().operation, XmOP_INIT);
        ASSERT_EQ(sorter.calls.back().operation, XmOP_DONE);
        const int comparisons = sorter.Count(XmOP_COMPARE);
        ASSERT_GE(comparisons, 1) << n;
        ASSERT_LE(comparisons, FloorLog2(static_cast<int>(n)) + 1) << "with " << n << " items";
        most = std::max(most, comparisons);
    }
    EXPECT_EQ(ItemsOf(by_text), sorted_words);
    EXPECT_EQ(ItemsOf(by_callback), sorted_words);
    EXPECT_EQ(sorter.left_over, 0);
    // The bound is reached, not only respected.
    EXPECT_EQ(most, FloorLog2(299) + 1);
}

// --- Additions ----------------------------------------------------------------

// Only VokComboBoxAddItem sorts; the others insert where they are told.
TEST_F(Items, OnlyAddItemSorts) {
    Widget w = RecordedWith({"b", "d"}, {{XmNsorted, True}});
    VokComboBoxAddItemUnselected(w, Str("z1"), 1);
    EXPECT_EQ(ItemsOf(w), (Texts{"z1", "b", "d"}));
    StrArray two({"z2", "z3"});
    VokComboBoxAddItems(w, two.data(), two.size(), 2);
    EXPECT_EQ(ItemsOf(w), (Texts{"z1", "z2", "z3", "b", "d"}));
    StrArray one({"a0"});
    VokComboBoxAddItemsUnselected(w, one.data(), one.size(), 0);
    EXPECT_EQ(ItemsOf(w), (Texts{"z1", "z2", "z3", "b", "d", "a0"}));

    Widget unsorted = RecordedWith({"b", "d"});
    VokComboBoxAddItem(unsorted, Str("z"), 1);
    VokComboBoxAddItem(unsorted, Str("a"), 0);
    EXPECT_EQ(ItemsOf(unsorted), (Texts{"z", "b", "d", "a"}));
}

// An insertion before the selected item moves it; VokComboBoxAddItem and
// VokComboBoxAddItems put the selection back on the old position number,
// the unselected additions let it move with its item.  The text field keeps
// its text in every case.
TEST_F(Items, AdditionsKeepTheSelectedPositionNumber) {
    enum Fn { AddItem, AddItems, AddItemUnselected, AddItemsUnselected };
    struct Case {
        Fn fn;
        int position;
        Positions selected;
    } cases[] = {
        {AddItem, 1, {2}},           {AddItems, 1, {2}},
        {AddItemUnselected, 1, {3}}, {AddItemsUnselected, 1, {4}},
        {AddItem, 0, {2}},           {AddItems, 0, {2}},
    };
    for (bool editable : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.fn) + (editable ? " editable" : " read-only") + " at " +
                         std::to_string(c.position));
            Widget w = RecordedWith({"a", "b", "c"}, {{XmNeditable, editable}});
            VokComboBoxSelectPos(w, 2, False);
            ASSERT_EQ(TextOf(w), "b");
            log.Clear();
            Str one("x");
            StrArray two({"x", "y"});
            switch (c.fn) {
            case AddItem: VokComboBoxAddItem(w, one, c.position); break;
            case AddItems: VokComboBoxAddItems(w, two.data(), two.size(), c.position); break;
            case AddItemUnselected: VokComboBoxAddItemUnselected(w, one, c.position); break;
            case AddItemsUnselected:
                VokComboBoxAddItemsUnselected(w, two.data(), two.size(), c.position);
                break;
            }
            EXPECT_EQ(Selected(w), c.selected);
            EXPECT_EQ(TextOf(w), "b");
            EXPECT_EQ(Order(), std::vector<std::string>{}) << "no callback";
            XtDestroyWidget(w);
        }
    }
}

// A sorted insertion before the selected item: the selection stays on the
// position number, which now holds the item before it.
TEST_F(Items, SortedAdditionBeforeTheSelectionKeepsItsNumber) {
    Widget w = RecordedWith({"b", "d", "f"}, {{XmNsorted, True}});
    VokComboBoxSelectPos(w, 2, False);
    ASSERT_EQ(TextOf(w), "d");
    VokComboBoxAddItem(w, Str("a"), 0);
    EXPECT_EQ(ItemsOf(w), (Texts{"a", "b", "d", "f"}));
    EXPECT_EQ(Selected(w), Positions{2});
    EXPECT_EQ(TextOf(w), "d");
}

// --- Deletions ------------------------------------------------------------------

// Deleting the selected item: a read-only combo box selects and shows the
// item that moves into its place, or the new last item; an editable one
// keeps its text.  Position 0 is the last item, like any other position.
TEST_F(Items, DeletePosResynchronises) {
    struct Case {
        bool editable;
        int select; // 0: nothing selected
        int remove;
        Texts items;
        Positions selected;
        std::string text;
    } cases[] = {
        {false, 2, 2, {"a", "c", "d"}, {2}, "c"},
        {false, 4, 4, {"a", "b", "c"}, {3}, "c"},
        {false, 4, 0, {"a", "b", "c"}, {3}, "c"},
        {false, 2, 3, {"a", "b", "d"}, {2}, "b"},
        {false, 2, 1, {"b", "c", "d"}, {1}, "b"},
        // Nothing selected: deleting the last item through 0 selects nothing.
        {false, 0, 0, {"a", "b", "c"}, {}, ""},
        {true, 2, 2, {"a", "c", "d"}, {}, "b"},
        {true, 4, 0, {"a", "b", "c"}, {}, "d"},
        {true, 2, 3, {"a", "b", "d"}, {2}, "b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.editable ? "editable" : "read-only") + ", selected " +
                     std::to_string(c.select) + ", delete " + std::to_string(c.remove));
        Widget w = RecordedWith({"a", "b", "c", "d"}, {{XmNeditable, c.editable}});
        if (c.select)
            VokComboBoxSelectPos(w, c.select, False);
        log.Clear();
        VokComboBoxDeletePos(w, c.remove);
        EXPECT_EQ(ItemsOf(w), c.items);
        EXPECT_EQ(Selected(w), c.selected);
        EXPECT_EQ(TextOf(w), c.text);
        EXPECT_TRUE(log.Of(kSelection).empty());
        XtDestroyWidget(w);
    }
}

// A deletion that empties the list empties a read-only text field, as
// VokComboBoxDeleteAllItems does: its text is always an item of the list.
// An editable one keeps its text.
TEST_F(Items, DeletingTheOnlySelectedItemEmptiesOnlyAReadOnlyText) {
    const std::pair<const char *, std::function<void(Widget)>> deletions[] = {
        {"VokComboBoxDeletePos", [](Widget w) { VokComboBoxDeletePos(w, 1); }},
        {"VokComboBoxDeletePos of 0", [](Widget w) { VokComboBoxDeletePos(w, 0); }},
        {"VokComboBoxDeleteItemsPos", [](Widget w) { VokComboBoxDeleteItemsPos(w, 1, 1); }},
        {"VokComboBoxDeleteItem", [](Widget w) { VokComboBoxDeleteItem(w, Str("solo")); }},
    };
    for (const auto &[what, deletion] : deletions) {
        for (bool editable : {false, true}) {
            for (unsigned char policy : {XmBROWSE_SELECT, XmSINGLE_SELECT}) {
                SCOPED_TRACE(std::string(what) + (editable ? ", editable" : ", read-only") +
                             (policy == XmSINGLE_SELECT ? ", single" : ", browse"));
                Widget w =
                    RecordedWith({"solo"}, {{XmNeditable, editable}, {XmNselectionPolicy, policy}});
                VokComboBoxSelectPos(w, 1, False);
                ASSERT_EQ(TextOf(w), "solo");
                ASSERT_EQ(Part(w).last_selection, 1);
                log.Clear();
                deletion(w);
                EXPECT_EQ(ItemsOf(w), Texts{});
                EXPECT_EQ(TextOf(w), editable ? "solo" : "");
                EXPECT_EQ(Part(w).last_selection, editable ? 1 : 0);
                EXPECT_EQ(log.Of(kValueChanged).size(), editable ? 0u : 1u);
                EXPECT_TRUE(log.Of(kSelection).empty());
                XtDestroyWidget(w);
            }
        }
    }
}

TEST_F(Items, DeleteAllItemsEmptiesOnlyAReadOnlyText) {
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        Widget w = RecordedWith({"a", "b", "c"}, {{XmNeditable, editable}});
        VokComboBoxSelectPos(w, 2, False);
        ASSERT_EQ(TextOf(w), "b");
        VokComboBoxDeleteAllItems(w);
        EXPECT_EQ(ItemsOf(w), Texts{});
        EXPECT_EQ(Selected(w), Positions{});
        EXPECT_EQ(TextOf(w), editable ? "b" : "");
        XtDestroyWidget(w);
    }
}

// Each of the deletions re-synchronises: the selection follows into the
// items that move up, and a read-only text field shows each in turn.
TEST_F(Items, DeleteItemsPosDeletesTheRange) {
    struct Case {
        bool editable;
        int select;
        Positions selected;
        std::string text;
    } cases[] = {
        {false, 0, {}, ""},   {false, 1, {1}, "a"}, {false, 3, {2}, "e"}, {false, 5, {2}, "e"},
        {false, 6, {3}, "f"}, {true, 3, {}, "c"},   {true, 6, {3}, "f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.editable ? "editable" : "read-only") + ", selected " +
                     std::to_string(c.select));
        Widget w = RecordedWith({"a", "b", "c", "d", "e", "f"}, {{XmNeditable, c.editable}});
        if (c.select)
            VokComboBoxSelectPos(w, c.select, False);
        VokComboBoxDeleteItemsPos(w, 3, 2);
        EXPECT_EQ(ItemsOf(w), (Texts{"a", "e", "f"}));
        EXPECT_EQ(Selected(w), c.selected);
        EXPECT_EQ(TextOf(w), c.text);
        XtDestroyWidget(w);
    }
    Widget w = RecordedWith({"a", "b"});
    VokComboBoxDeleteItemsPos(w, 0, 1);
    VokComboBoxDeleteItemsPos(w, -2, 1);
    EXPECT_EQ(ItemsOf(w), (Texts{"a", "b"}));
}

// VokComboBoxDeleteItem goes through the position of the first equal item;
// an item the list does not hold changes and reports nothing.
TEST_F(Items, DeleteItemByItsFirstPosition) {
    Widget w = RecordedWith({"a", "b", "c", "b"});
    VokComboBoxSelectPos(w, 2, False);
    VokComboBoxDeleteItem(w, Str("zzz"));
    EXPECT_EQ(ItemsOf(w), (Texts{"a", "b", "c", "b"}));
    EXPECT_EQ(Selected(w), Positions{2});
    VokComboBoxDeleteItem(w, Str("b"));
    EXPECT_EQ(ItemsOf(w), (Texts{"a", "c", "b"}));
    EXPECT_EQ(Selected(w), Positions{2});
    EXPECT_EQ(TextOf(w), "c");
}

// VokComboBoxDeleteItems deletes in array order and re-synchronises nothing.
TEST_F(Items, DeleteItemsLeavesSelectionAndText) {
    Widget w = RecordedWith({"a", "b", "c", "d"});
    VokComboBoxSelectPos(w, 2, False);
    StrArray gone({"b", "d"});
    VokComboBoxDeleteItems(w, gone.data(), gone.size());
    EXPECT_EQ(ItemsOf(w), (Texts{"a", "c"}));
    EXPECT_EQ(Selected(w), Positions{});
    EXPECT_EQ(TextOf(w), "b");
    VokComboBoxDeleteItems(w, gone.data(), 0);
    EXPECT_EQ(ItemsOf(w), (Texts{"a", "c"}));
}

// --- Replacements -------------------------------------------------------------

// A replaced selected item is selected again and, in a read-only combo box,
// shown with its new text; the list itself leaves a new item unselected
// unless it equals a selected one.  A range that misses the selected item
// changes nothing.
TEST_F(Items, ReplaceItemsPosRefreshesTheSelectedItem) {
    struct Case {
        bool unselected;
        bool editable;
        int position;
        Texts items;
        Positions selected;
        std::string text;
    } cases[] = {
        {false, false, 1, {"X", "Y", "c", "d"}, {2}, "Y"},
        {true, false, 1, {"X", "Y", "c", "d"}, {2}, "Y"},
        {false, false, 2, {"a", "X", "Y", "d"}, {2}, "X"},
        {true, false, 2, {"a", "X", "Y", "d"}, {2}, "X"},
        {false, false, 3, {"a", "b", "X", "Y"}, {2}, "b"},
        {false, true, 1, {"X", "Y", "c", "d"}, {2}, "b"},
        {true, true, 2, {"a", "X", "Y", "d"}, {}, "b"},
        {true, true, 3, {"a", "b", "X", "Y"}, {2}, "b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.unselected ? "unselected" : "plain") +
                     (c.editable ? " editable" : " read-only") + " at " +
                     std::to_string(c.position));
        Widget w = RecordedWith({"a", "b", "c", "d"}, {{XmNeditable, c.editable}});
        VokComboBoxSelectPos(w, 2, False);
        StrArray fresh({"X", "Y"});
        WithMotifReplaceLosses(List(w), [&] {
            if (c.unselected)
                VokComboBoxReplaceItemsPosUnselected(w, fresh.data(), fresh.size(), c.position);
            else
                VokComboBoxReplaceItemsPos(w, fresh.data(), fresh.size(), c.position);
        });
        EXPECT_EQ(ItemsOf(w), c.items);
        EXPECT_EQ(Selected(w), c.selected);
        EXPECT_EQ(TextOf(w), c.text);
        XtDestroyWidget(w);
    }
}

// The list replaces nothing from a position of 0 or below, and then the
// combo box transfers nothing either: the text stays and valueChangedCallback
// is not called, whether an item is selected or none.
TEST_F(Items, ReplaceItemsPosBeforeTheFirstItemChangesNothing) {
    struct Case {
        bool unselected;
        unsigned char policy;
        int selected; // 0: none, the text set to one no item has
        int count;
        int position;
    } cases[] = {
        {false, XmSINGLE_SELECT, 0, 1, 0},   {true, XmSINGLE_SELECT, 0, 2, -1},
        {false, XmBROWSE_SELECT, 1, 3, -1},  {true, XmBROWSE_SELECT, 2, 3, 0},
        {false, XmSINGLE_SELECT, 1, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.unselected ? "unselected" : "plain") + " " +
                     std::to_string(c.count) + " at " + std::to_string(c.position) +
                     ", selected " + std::to_string(c.selected));
        Widget w = RecordedWith({"a", "b", "c"}, {{XmNselectionPolicy, c.policy}});
        if (c.selected)
            VokComboBoxSelectPos(w, c.selected, False);
        else
            VokComboBoxSetString(w, const_cast<char *>("none of them"));
        const std::string text = TextOf(w);
        log.Clear();
        StrArray fresh({"X", "Y", "Z"});
        WithMotifReplaceLosses(List(w), [&] {
            if (c.unselected)
                VokComboBoxReplaceItemsPosUnselected(w, fresh.data(), c.count, c.position);
            else
                VokComboBoxReplaceItemsPos(w, fresh.data(), c.count, c.position);
        });
        EXPECT_EQ(ItemsOf(w), (Texts{"a", "b", "c"}));
        EXPECT_EQ(TextOf(w), text);
        EXPECT_EQ(Order(), std::vector<std::string>{});
        XtDestroyWidget(w);
    }
}

// A range that ends just before the selected item leaves it alone: no
// transfer, so no value change either.
TEST_F(Items, ReplacementEndingBeforeTheSelectionLeavesIt) {
    for (bool unselected : {false, true}) {
        SCOPED_TRACE(unselected ? "unselected" : "plain");
        Widget w = RecordedWith({"a", "b", "c", "d"});
        VokComboBoxSelectPos(w, 3, False);
        ASSERT_EQ(TextOf(w), "c");
        log.Clear();
        StrArray fresh({"X", "Y"});
        WithMotifReplaceLosses(List(w), [&] {
            if (unselected)
                VokComboBoxReplaceItemsPosUnselected(w, fresh.data(), fresh.size(), 1);
            else
                VokComboBoxReplaceItemsPos(w, fresh.data(), fresh.size(), 1);
        });
        EXPECT_EQ(ItemsOf(w), (Texts{"X", "Y", "c", "d"}));
        EXPECT_EQ(Selected(w), Positions{3});
        EXPECT_EQ(TextOf(w), "c");
        EXPECT_EQ(Order(), std::vector<std::string>{});
        XtDestroyWidget(w);
    }
}

// After VokComboBoxReplaceItems a read-only combo box transfers what the list
// has selected now (the list keeps a replaced item's selection), or position
// 0 when nothing is, which clears the text only under single selection; an
// editable one keeps its text.
TEST_F(Items, ReplaceItemsTransfersTheSelection) {
    struct Case {
        unsigned char policy;
        bool editable;
        int select; // 0: nothing selected, the text typed
        std::string old_text, new_text;
        Positions selected;
        std::string text;
    } cases[] = {
        {XmBROWSE_SELECT, false, 2, "c", "C", {2}, "b"},
        {XmBROWSE_SELECT, false, 2, "b", "B", {2}, "B"},
        {XmSINGLE_SELECT, false, 2, "b", "B", {2}, "B"},
        {XmBROWSE_SELECT, false, 0, "b", "B", {}, "typed"},
        {XmSINGLE_SELECT, false, 0, "b", "B", {}, ""},
        {XmBROWSE_SELECT, true, 2, "b", "B", {2, 4}, "b"},
        {XmSINGLE_SELECT, true, 0, "b", "B", {}, "typed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.policy) + (c.editable ? " editable " : " read-only ") +
                     std::to_string(c.select) + " " + c.old_text);
        Widget w = RecordedWith({"a", "b", "c", "b"},
                                {{XmNeditable, c.editable}, {XmNselectionPolicy, c.policy}});
        SetText(w, "typed");
        if (c.select)
            VokComboBoxSelectPos(w, c.select, False);
        StrArray old_items({c.old_text}), new_items({c.new_text});
        VokComboBoxReplaceItems(w, old_items.data(), old_items.size(), new_items.data());
        Texts expected{"a", "b", "c", "b"};
        std::replace(expected.begin(), expected.end(), c.old_text, c.new_text);
        EXPECT_EQ(ItemsOf(w), expected);
        EXPECT_EQ(Selected(w), c.selected);
        EXPECT_EQ(TextOf(w), c.text);
        XtDestroyWidget(w);
    }
}

// --- Selections -----------------------------------------------------------------

// Positions are clamped into the list; the text is shown in editable combo
// boxes too; an empty list is left alone.
TEST_F(Items, SelectPosClampsAndShows) {
    struct Case {
        int position;
        int selected;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {3, 3}, {4, 4}, {5, 4}, {99, 4}};
    for (bool editable : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.position) + (editable ? " editable" : " read-only"));
            Widget w = RecordedWith({"a", "b", "c", "d"}, {{XmNeditable, editable}});
            SetText(w, "typed");
            log.Clear();
            VokComboBoxSelectPos(w, c.position, False);
            EXPECT_EQ(Selected(w), Positions{c.selected});
            EXPECT_EQ(TextOf(w), std::string(1, static_cast<char>('a' + c.selected - 1)));
            EXPECT_EQ(VokComboBoxGetSelectedPos(w), c.selected);
            EXPECT_EQ(Part(w).last_selection, c.selected);
            EXPECT_TRUE(log.Of(kSelection).empty()) << "no notification asked for";
            XtDestroyWidget(w);
        }
    }
    Widget empty = Recorded();
    SetText(empty, "typed");
    VokComboBoxSelectPos(empty, 1, True);
    VokComboBoxSelectPos(empty, 0, False);
    EXPECT_EQ(TextOf(empty), "typed");
    EXPECT_EQ(VokComboBoxGetSelectedPos(empty), 0);
}

TEST_F(Items, SelectPosScrollsIntoView) {
    Widget w = RecordedWith(Numbered(20), {{XmNvisibleItemCount, 5}});
    ASSERT_EQ(Top(w), 1);
    VokComboBoxSelectPos(w, 12, False);
    EXPECT_EQ(Top(w), 8) << "the bottom visible item";
    VokComboBoxSelectPos(w, 3, False);
    EXPECT_EQ(Top(w), 3) << "the top visible item";
    VokComboBoxSelectItem(w, Str("item 20"), False);
    EXPECT_EQ(Top(w), 16);
    EXPECT_EQ(TextOf(w), "item 20");
}

// The item found is selected and shown; an item not in the list keeps and
// shows the selection there was, or, with none, the first item.
TEST_F(Items, SelectItemFindsOrKeeps) {
    struct Case {
        bool editable;
        int before; // 0: nothing selected
        std::string item;
        int selected;
        std::string text;
    } cases[] = {
        {false, 0, "c", 3, "c"},    {false, 2, "c", 3, "c"},   {false, 0, "none", 1, "a"},
        {false, 3, "none", 3, "c"}, {true, 0, "none", 1, "a"}, {true, 3, "none", 3, "c"},
        {true, 1, "d", 4, "d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.editable ? "editable" : "read-only") + ", " + c.item + " with " +
                     std::to_string(c.before));
        Widget w = RecordedWith({"a", "b", "c", "d"}, {{XmNeditable, c.editable}});
        // A text that no item has: the text field's change leaves nothing
        // selected, and the selection below makes its own.
        SetText(w, "typed");
        if (c.before)
            VokComboBoxSelectPos(w, c.before, False);
        VokComboBoxSelectItem(w, Str(c.item), False);
        EXPECT_EQ(Selected(w), Positions{c.selected});
        EXPECT_EQ(TextOf(w), c.text);
        XtDestroyWidget(w);
    }
    // An empty list has nothing to select or show: the text stays.
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "empty, editable" : "empty, read-only");
        Widget w = Recorded({{XmNeditable, editable}});
        SetText(w, "typed");
        log.Clear();
        VokComboBoxSelectItem(w, Str("typed"), True);
        EXPECT_EQ(TextOf(w), "typed");
        EXPECT_EQ(Selected(w), Positions{});
        EXPECT_TRUE(log.calls().empty());
        XtDestroyWidget(w);
    }
}

// Under multiple selection XmListSelectPos takes an item that is already
// selected off the selection.  What the combo box selects still ends
// selected: the item without text that VokComboBoxSelectPos chooses (the
// text stays), and, after the selected item's deletion, the item that
// moves into its place when the list still reports that position selected
// (an editable box keeps its text), as under browse selection.
TEST_F(Items, MultipleSelectionKeepsWhatTheComboBoxSelects) {
    struct Case {
        const char *what;
        bool editable;
        std::function<void(Widget)> step;
        Texts items;
        Positions selected;
        std::string text;
    } cases[] = {
        {"SelectPos of an item without text",
         false,
         [](Widget w) { VokComboBoxSelectPos(w, 2, False); },
         {"a", "<no text>", "c", "d"},
         {2, 3},
         "c"},
        {"SelectPos of an item without text",
         true,
         [](Widget w) { VokComboBoxSelectPos(w, 2, False); },
         {"a", "<no text>", "c", "d"},
         {2, 3},
         "c"},
        {"DeletePos of the selected item, the next one selected",
         false,
         [](Widget w) {
             XmListSelectPos(List(w), 4, False);
             VokComboBoxDeletePos(w, 3);
         },
         {"a", "<no text>", "d"},
         {3},
         "d"},
        {"DeletePos of the selected item, the next one selected",
         true,
         [](Widget w) {
             XmListSelectPos(List(w), 4, False);
             VokComboBoxDeletePos(w, 3);
         },
         {"a", "<no text>", "d"},
         {3},
         "c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.editable ? ", editable" : ", read-only"));
        Widget w = Recorded({{XmNeditable, c.editable}, {XmNselectionPolicy, XmMULTIPLE_SELECT}});
        XmListAddItemUnselected(List(w), Str("a"), 0);
        XmListAddItemUnselected(List(w), Str::Foreign("kiwi"), 0);
        XmListAddItemUnselected(List(w), Str("c"), 0);
        XmListAddItemUnselected(List(w), Str("d"), 0);
        VokComboBoxSelectPos(w, 3, False);
        ASSERT_EQ(Selected(w), Positions{3});
        ASSERT_EQ(TextOf(w), "c");
        c.step(w);
        EXPECT_EQ(ItemsOf(w), c.items);
        EXPECT_EQ(Selected(w), c.selected);
        EXPECT_EQ(TextOf(w), c.text);
        XtDestroyWidget(w);
    }
}

// With notify the list calls its selection callbacks, and so the combo box's
// commit of a program's selection, before the transfer: in a hidden
// drop-down list the list's callbacks still see the old text.
TEST_F(Items, NotifyCallsTheListsCallbacksBeforeTheTransfer) {
    enum Fn { SelectPos, SelectItem };
    for (Fn fn : {SelectPos, SelectItem}) {
        SCOPED_TRACE(fn);
        Widget w = RecordedWith({"a", "b", "c"});
        // The text field's contents while the list calls its callbacks.
        static Widget combo;
        static std::string text_during;
        combo = w;
        text_during = "<not called>";
        XtAddCallback(
            List(w), XmNbrowseSelectionCallback,
            [](Widget, XtPointer, XtPointer) { text_during = TextOf(combo); }, nullptr);
        log.Record(List(w), XmNbrowseSelectionCallback);
        log.Clear();
        if (fn == SelectPos)
            VokComboBoxSelectPos(w, 3, True);
        else
            VokComboBoxSelectItem(w, Str("c"), True);
        EXPECT_EQ(text_during, "");
        EXPECT_EQ(TextOf(w), "c");
        EXPECT_EQ(Order(), (std::vector<std::string>{XmNbrowseSelectionCallback, kValueChanged}));
        EXPECT_TRUE(log.Of(kSelection).empty()) << "a hidden list commits nothing";
        XtDestroyWidget(w);
    }
}

// A static list commits the program's selection inside the list's callbacks
// (text, then selectionCallback without an event); the transfer follows.
TEST_F(Items, NotifyInAStaticListCommitsFirst) {
    Widget w = RecordedWith({"a", "b", "c"}, {{XmNstaticList, True}});
    log.Record(List(w), XmNbrowseSelectionCallback);
    log.Clear();
    VokComboBoxSelectPos(w, 2, True);
    // The commit's transfer and report, the rest of the list's callbacks,
    // then the transfer of the function itself (the same text again).
    EXPECT_EQ(Order(), (std::vector<std::string>{kValueChanged, kSelection,
                                                 XmNbrowseSelectionCallback, kValueChanged}));
    auto sel = log.Of(kSelection);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_FALSE(sel[0].has_event);
    EXPECT_EQ(sel[0].index, 2);
    EXPECT_EQ(sel[0].value, Item(w, 2));
    EXPECT_EQ(TextOf(w), "b");
    EXPECT_EQ(Selected(w), Positions{2});

    log.Clear();
    VokComboBoxSelectPos(w, 3, False);
    EXPECT_EQ(log.Of(kSelection).size(), 0u);
    EXPECT_EQ(log.Of(XmNbrowseSelectionCallback).size(), 0u);
}

// --- Queries ----------------------------------------------------------------------

TEST_F(Items, QueriesAnswerForTheList) {
    Widget w = RecordedWith({"a", "b", "c", "b"});
    EXPECT_TRUE(VokComboBoxItemExists(w, Str("c")));
    EXPECT_FALSE(VokComboBoxItemExists(w, Str("z")));
    EXPECT_EQ(VokComboBoxItemPos(w, Str("b")), 2);
    EXPECT_EQ(VokComboBoxItemPos(w, Str("z")), 0);
    int *positions = nullptr, count = 0;
    ASSERT_TRUE(VokComboBoxGetMatchPos(w, Str("b"), &positions, &count));
    EXPECT_EQ(Positions(positions, positions + count), (Positions{2, 4}));
    XtFree(reinterpret_cast<char *>(positions));
    EXPECT_FALSE(VokComboBoxGetMatchPos(w, Str("z"), &positions, &count));
    EXPECT_EQ(VokComboBoxGetSelectedPos(w), 0);
}

// --- Empty items ------------------------------------------------------------------

// Ends the program with a message when a step does not return in time: a
// hang fails the test run instead of stopping it.
class Watchdog {
public:
    explicit Watchdog(const char *what, unsigned seconds = 20) {
        what_ = what;
        std::signal(SIGALRM, Bark);
        alarm(seconds);
    }
    ~Watchdog() { alarm(0); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    static void Bark(int) {
        static const char prefix[] = "\nhung: ";
        (void)!write(2, prefix, sizeof prefix - 1);
        (void)!write(2, what_, std::strlen(what_));
        (void)!write(2, "\n", 1);
        _exit(3);
    }
    static inline const char *what_ = "";
};

struct EmptyItemCase {
    const char *name;
    bool static_list;
    bool editable;
};

class EmptyItems : public Items, public ::testing::WithParamInterface<EmptyItemCase> {
protected:
    Widget MakeCase() {
        const EmptyItemCase &c = GetParam();
        Widget w = Recorded({{XmNstaticList, c.static_list}, {XmNeditable, c.editable}});
        ShowShell();
        return w;
    }
    // The list shown (a drop-down one popped up) and laid out.
    void ShowList(Widget w) {
        if (!GetParam().static_list)
            VokComboBoxHideList(w); // pops the list up
        Pump();
    }
    static Widget VerticalBar(Widget w) {
        return reinterpret_cast<Widget>(reinterpret_cast<XmListWidget>(List(w))->list.vScrollBar);
    }
};

TEST_P(EmptyItems, AnEmptyItemIntoAnEmptyList) {
    Widget w = MakeCase();
    {
        Watchdog dog("adding an empty item to an empty list");
        VokComboBoxAddItem(w, Str(""), 0);
        Pump();
    }
    EXPECT_EQ(ItemsOf(w), Texts{""});
    {
        Watchdog dog("showing a list of one empty item");
        ShowList(w);
        VokComboBoxSelectPos(w, 1, False);
        Pump();
    }
    EXPECT_EQ(Selected(w), Positions{1});
    EXPECT_EQ(TextOf(w), "");
}

TEST_P(EmptyItems, OnlyEmptyItemsThenARealOne) {
    Widget w = MakeCase();
    const int visible = static_cast<int>(Get(w, XmNvisibleItemCount));
    {
        Watchdog dog("adding empty items, shown and hidden");
        for (int i = 0; i <= visible; ++i)
            VokComboBoxAddItem(w, Str(""), 0);
        ShowList(w);
        VokComboBoxAddItem(w, Str(""), 1);
        VokComboBoxDeletePos(w, 1);
        Pump();
    }
    EXPECT_EQ(ItemsOf(w).size(), static_cast<std::size_t>(visible + 1));
    {
        Watchdog dog("adding a real item after empty ones");
        VokComboBoxAddItem(w, Str("Apple"), 0);
        Pump();
    }
    // The list is then measured as any list of that many lines: a
    // drop-down one as tall as in a box made with the same items at once
    // (a static list keeps the height its combo box gave it), with its
    // scroll bar.
    Widget twin = RecordedWith(
        ItemsOf(w), {{XmNstaticList, GetParam().static_list}, {XmNeditable, GetParam().editable}});
    Pump();
    ShowList(twin);
    if (!GetParam().static_list) {
        EXPECT_EQ(voktest::WindowGeometry(List(w)).height,
                  voktest::WindowGeometry(List(twin)).height);
    }
    ASSERT_NE(VerticalBar(w), nullptr);
    EXPECT_TRUE(XtIsManaged(VerticalBar(w)));
    EXPECT_EQ(XtIsManaged(VerticalBar(w)), XtIsManaged(VerticalBar(twin)));
    VokComboBoxSelectPos(w, visible + 2, False);
    EXPECT_EQ(TextOf(w), "Apple");
}

TEST_P(EmptyItems, EmptyItemsBesideRealOnes) {
    Widget w = MakeCase();
    {
        Watchdog dog("a list of empty and real items");
        VokComboBoxAddItem(w, Str(""), 0);
        VokComboBoxAddItem(w, Str("Pear"), 0);
        VokComboBoxAddItem(w, Str(""), 0);
        ShowList(w);
        // The real item goes: the empty ones are left alone.
        VokComboBoxDeletePos(w, 2);
        Pump();
        VokComboBoxDeleteAllItems(w);
        VokComboBoxAddItem(w, Str(""), 0);
        Pump();
    }
    EXPECT_EQ(ItemsOf(w), Texts{""});
}

// A list that held only empty items and then gets an item with a height
// in their place, by each way of putting it there, is shown and laid out
// as a list of that item.
struct EmptyItemsReplaced {
    const char *name;
    void (*replace)(Widget list); // the list holds one empty item
};

TEST_P(EmptyItems, EmptyItemsGiveWayToARealOne) {
    const EmptyItemsReplaced ways[] = {
        {"replaced by position",
         [](Widget list) {
             StrArray items({"zz"});
             XmListReplaceItemsPos(list, items.data(), 1, 1);
         }},
        {"replaced by position, unselected",
         [](Widget list) {
             StrArray items({"zz"});
             XmListReplaceItemsPosUnselected(list, items.data(), 1, 1);
         }},
        {"one of two replaced by position, the other deleted",
         [](Widget list) {
             XmListAddItemUnselected(list, Str(""), 0);
             StrArray items({"zz"});
             XmListReplaceItemsPos(list, items.data(), 1, 1);
             XmListDeletePos(list, 2);
         }},
        {"replaced by value",
         [](Widget list) {
             StrArray old({""}), items({"zz"});
             XmListReplaceItems(list, old.data(), 1, items.data());
         }},
        {"added, then the empty one deleted",
         [](Widget list) {
             XmListAddItemUnselected(list, Str("zz"), 0);
             XmListDeletePos(list, 1);
         }},
        {"set as the list's items",
         [](Widget list) {
             StrArray items({"zz"});
             XtVaSetValues(list, XmNitems, items.data(), XmNitemCount, 1, nullptr);
         }},
    };
    for (const EmptyItemsReplaced &way : ways) {
        SCOPED_TRACE(way.name);
        Widget w = MakeCase();
        VokComboBoxAddItem(w, Str(""), 0);
        Pump();
        {
            Watchdog dog(way.name);
            way.replace(List(w));
            ShowList(w);
        }
        EXPECT_EQ(ItemsOf(w), Texts{"zz"});
        Widget twin = RecordedWith(
            {"zz"}, {{XmNstaticList, GetParam().static_list}, {XmNeditable, GetParam().editable}});
        Pump();
        ShowList(twin);
        if (!GetParam().static_list) {
            EXPECT_EQ(voktest::WindowGeometry(List(w)).height,
                      voktest::WindowGeometry(List(twin)).height);
            VokComboBoxShowList(twin); // both popped down
            VokComboBoxShowList(w);
        }
        Pump();
        XtDestroyWidget(twin);
        XtDestroyWidget(w);
        Pump();
    }
}

// The list's items set to empty ones, one of them then replaced by
// position and the other deleted: the list is shown.
TEST_P(EmptyItems, SetEmptyItemsGiveWayToARealOne) {
    Widget w = MakeCase();
    VokComboBoxAddItem(w, Str(""), 0);
    Pump();
    {
        Watchdog dog("empty items set, one replaced by position, the other deleted");
        StrArray empty({"", ""}), items({"zz"});
        XtVaSetValues(List(w), XmNitems, empty.data(), XmNitemCount, 2, nullptr);
        XmListReplaceItemsPos(List(w), items.data(), 1, 1);
        XmListDeletePos(List(w), 2);
        ShowList(w);
    }
    EXPECT_EQ(ItemsOf(w), Texts{"zz"});
    EXPECT_TRUE(voktest::Mapped(List(w)));
}

// A drop-down list made with only an empty item shows as many lines as its
// combo box asks for once items with a height come.
TEST_P(EmptyItems, MadeWithAnEmptyItemShowsAllItsLines) {
    if (GetParam().static_list)
        GTEST_SKIP() << "a static list's lines follow the room its box gives it";
    StrArray empty({""});
    Widget w = Recorded({{XmNstaticList, False},
                         {XmNeditable, GetParam().editable},
                         {XmNitems, reinterpret_cast<XtArgVal>(empty.data())},
                         {XmNitemCount, 1}});
    ShowShell();
    const int visible = static_cast<int>(Get(w, XmNvisibleItemCount));
    ASSERT_GT(visible, 1);
    {
        Watchdog dog("a list made with an empty item, then real ones");
        ShowList(w);
        VokComboBoxShowList(w); // pops it down
        Pump();
        for (int i = 0; i < visible + 2; ++i)
            VokComboBoxAddItem(w, Str("Apple"), 0);
        ShowList(w);
    }
    EXPECT_EQ(static_cast<int>(Get(List(w), XmNvisibleItemCount)), visible);
    Widget twin =
        RecordedWith(ItemsOf(w), {{XmNstaticList, False}, {XmNeditable, GetParam().editable}});
    Pump();
    VokComboBoxShowList(w);
    ShowList(twin);
    const int twin_height = voktest::WindowGeometry(List(twin)).height;
    VokComboBoxShowList(twin);
    ShowList(w);
    EXPECT_EQ(voktest::WindowGeometry(List(w)).height, twin_height);
}

// A drop-down list whose items come to be only empty ones through later
// edits, by each way of getting there, shows the count of lines its combo
// box is then set to once items with a height are there: as many lines as
// a list made with those items and that count at once.
struct EmptyAfterEdits {
    const char *name;
    std::function<void(Widget w, int visible)> edit; // the box holds "Apple" and "Pear"
    Dimension spacing = 0;                           // of the list's lines
};

TEST_P(EmptyItems, EmptiedByEditsShowsTheCountSetLater) {
    if (GetParam().static_list)
        GTEST_SKIP() << "a static list's lines follow the room its box gives it";
    const EmptyAfterEdits ways[] = {
        {"emptied, an empty item added, then real ones, the count set",
         [this](Widget w, int visible) {
             VokComboBoxDeleteAllItems(w);
             VokComboBoxAddItem(w, Str(""), 0);
             Pump();
             for (int i = 0; i < 6; ++i)
                 VokComboBoxAddItem(w, Str("Apple"), 0);
             Pump();
             XtVaSetValues(w, XmNvisibleItemCount, visible, nullptr);
         }},
        {"emptied, an empty item added and shown, then real ones, the count set",
         [this](Widget w, int visible) {
             VokComboBoxDeleteAllItems(w);
             VokComboBoxAddItem(w, Str(""), 0);
             VokComboBoxHideList(w); // pops it up
             Pump();
             VokComboBoxShowList(w);
             Pump();
             for (int i = 0; i < 6; ++i)
                 VokComboBoxAddItem(w, Str("Apple"), 0);
             Pump();
             XtVaSetValues(w, XmNvisibleItemCount, visible, nullptr);
         }},
        {"the count set while only empty items are there, then real ones",
         [this](Widget w, int visible) {
             VokComboBoxDeleteAllItems(w);
             VokComboBoxAddItem(w, Str(""), 0);
             VokComboBoxAddItem(w, Str(""), 0);
             Pump();
             XtVaSetValues(w, XmNvisibleItemCount, visible, nullptr);
             Pump();
             for (int i = 0; i < 6; ++i)
                 VokComboBoxAddItem(w, Str("Apple"), 0);
         }},
        {"the list's items set empty, the count set, the items replaced",
         [this](Widget w, int visible) {
             StrArray empty({"", ""});
             XtVaSetValues(List(w), XmNitems, empty.data(), XmNitemCount, 2, nullptr);
             Pump();
             XtVaSetValues(w, XmNvisibleItemCount, visible, nullptr);
             Pump();
             StrArray items({"Apple", "Apple"});
             XmListReplaceItemsPos(List(w), items.data(), 2, 1);
             for (int i = 0; i < 4; ++i)
                 XmListAddItemUnselected(List(w), Str("Apple"), 0);
         }},
        {"spaced lines: the list's items set empty, the count set, the items replaced",
         [this](Widget w, int visible) {
             StrArray empty({"", ""});
             XtVaSetValues(List(w), XmNitems, empty.data(), XmNitemCount, 2, nullptr);
             Pump();
             XtVaSetValues(w, XmNvisibleItemCount, visible, nullptr);
             Pump();
             StrArray items({"Apple", "Pear"});
             XmListReplaceItemsPos(List(w), items.data(), 2, 1);
         },
         1},
        {"spaced lines: emptied, the count set, an empty item added, then real ones",
         [this](Widget w, int visible) {
             VokComboBoxDeleteAllItems(w);
             Pump();
             XtVaSetValues(w, XmNvisibleItemCount, visible, nullptr);
             Pump();
             VokComboBoxAddItem(w, Str(""), 0);
             Pump();
             for (int i = 0; i < 5; ++i)
                 VokComboBoxAddItem(w, Str("Apple"), 0);
         },
         1},
    };
    for (const EmptyAfterEdits &way : ways) {
        for (int visible : {2, 4}) {
            SCOPED_TRACE(std::string(way.name) + ", count " + std::to_string(visible));
            Widget w = RecordedWith({"Apple", "Pear"}, {{XmNstaticList, False},
                                                        {XmNeditable, GetParam().editable},
                                                        {XmNlistSpacing, way.spacing}});
            ShowShell();
            {
                Watchdog dog(way.name);
                way.edit(w, visible);
                Pump();
                EXPECT_EQ(static_cast<int>(Get(List(w), XmNvisibleItemCount)), visible)
                    << "before the list is shown";
                ShowList(w);
            }
            EXPECT_EQ(static_cast<int>(Get(List(w), XmNvisibleItemCount)), visible);
            VokComboBoxShowList(w); // pops it down
            Pump();
            Widget twin = RecordedWith(ItemsOf(w), {{XmNstaticList, False},
                                                    {XmNeditable, GetParam().editable},
                                                    {XmNlistSpacing, way.spacing},
                                                    {XmNvisibleItemCount, visible}});
            Pump();
            ShowList(twin);
            const int twin_height = voktest::WindowGeometry(List(twin)).height;
            VokComboBoxShowList(twin);
            ShowList(w);
            EXPECT_EQ(voktest::WindowGeometry(List(w)).height, twin_height);
            VokComboBoxShowList(w);
            Pump();
            XtDestroyWidget(twin);
            XtDestroyWidget(w);
            Pump();
        }
    }
}

// Items with a height that the combo box's own functions put in place of
// empty ones, while nothing is selected, give a drop-down list lines of that
// height at once: the list asks for the size of its count of lines then, shown
// or not, as one made with those items and that count has it.
TEST_P(EmptyItems, ReplacedByPositionAsksForItsSize) {
    if (GetParam().static_list)
        GTEST_SKIP() << "a static list's lines follow the room its box gives it";
    struct Replacement {
        const char *name;
        void (*replace)(Widget w);
    };
    const Replacement replacements[] = {
        {"VokComboBoxReplaceItemsPos of both",
         [](Widget w) {
             StrArray items({"Apple", "Pear"});
             VokComboBoxReplaceItemsPos(w, items.data(), 2, 1);
         }},
        {"VokComboBoxReplaceItemsPosUnselected of the second",
         [](Widget w) {
             StrArray items({"Apple"});
             VokComboBoxReplaceItemsPosUnselected(w, items.data(), 1, 2);
         }},
    };
    for (const Replacement &r : replacements) {
        for (Dimension spacing : {0, 1}) {
            for (bool shown : {false, true}) {
                SCOPED_TRACE(std::string(r.name) + ", spacing " + std::to_string(spacing) +
                             (shown ? ", the list shown" : ", the list hidden"));
                Widget w = RecordedWith({"Apple", "Pear"}, {{XmNstaticList, False},
                                                            {XmNeditable, GetParam().editable},
                                                            {XmNlistSpacing, spacing}});
                ShowShell();
                StrArray empty({"", ""});
                XtVaSetValues(List(w), XmNitems, empty.data(), XmNitemCount, 2, nullptr);
                Pump();
                XtVaSetValues(w, XmNvisibleItemCount, 4, nullptr);
                Pump();
                if (shown)
                    ShowList(w);
                {
                    Watchdog dog(r.name);
                    r.replace(w);
                    Pump();
                }
                const int height = shown ? voktest::WindowGeometry(List(w)).height
                                         : List(w)->core.height;
                EXPECT_EQ(static_cast<int>(Get(List(w), XmNvisibleItemCount)), 4);
                if (shown)
                    VokComboBoxShowList(w); // pops it down
                Pump();
                Widget twin = RecordedWith(ItemsOf(w), {{XmNstaticList, False},
                                                        {XmNeditable, GetParam().editable},
                                                        {XmNlistSpacing, spacing},
                                                        {XmNvisibleItemCount, 4}});
                Pump();
                ShowList(twin);
                EXPECT_EQ(height, voktest::WindowGeometry(List(twin)).height);
                VokComboBoxShowList(twin);
                Pump();
                XtDestroyWidget(twin);
                XtDestroyWidget(w);
                Pump();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EmptyItems,
    ::testing::Values(EmptyItemCase{"EditableDropDown", false, true},
                      EmptyItemCase{"ReadOnlyDropDown", false, false},
                      EmptyItemCase{"EditableStatic", true, true},
                      EmptyItemCase{"ReadOnlyStatic", true, false}),
    [](const ::testing::TestParamInfo<EmptyItemCase> &info) { return info.param.name; });

// --- Refused arguments --------------------------------------------------------

// Every exported function that takes a combo box refuses NULL and a widget
// of another class with a warning naming it, and answers zero; those named
// after Motif's combo box functions hand another widget on to libXm's.
TEST_F(Items, EveryFunctionRefusesAWidgetThatIsNoComboBox) {
    XmString item = XmStringCreateLocalized(const_cast<char *>("a"));
    XmString table[] = {item};
    int *positions = reinterpret_cast<int *>(&table); // overwritten on refusal
    int count = 7;
    XmTextPosition left = 0, right = 0;
    char value[] = "x";
    using Call = std::function<std::intptr_t(Widget)>;
    auto none = [](auto f) -> Call { return [f](Widget w) { f(w); return std::intptr_t{0}; }; };
    auto ret = [](auto f) -> Call { return [f](Widget w) { return (std::intptr_t)(f(w)); }; };
    const std::vector<std::pair<std::string, Call>> calls = {
        {"VokComboBoxGetSelectedPos", ret([](Widget w) { return VokComboBoxGetSelectedPos(w); })},
        {"VokComboBoxAddItem", none([&](Widget w) { VokComboBoxAddItem(w, item, 0); })},
        {"VokComboBoxAddItems", none([&](Widget w) { VokComboBoxAddItems(w, table, 1, 0); })},
        {"VokComboBoxAddItemUnselected",
         none([&](Widget w) { VokComboBoxAddItemUnselected(w, item, 0); })},
        {"VokComboBoxAddItemsUnselected",
         none([&](Widget w) { VokComboBoxAddItemsUnselected(w, table, 1, 0); })},
        {"VokComboBoxDeleteItem", none([&](Widget w) { VokComboBoxDeleteItem(w, item); })},
        {"VokComboBoxDeleteItems", none([&](Widget w) { VokComboBoxDeleteItems(w, table, 1); })},
        {"VokComboBoxDeletePos", none([](Widget w) { VokComboBoxDeletePos(w, 1); })},
        {"VokComboBoxDeleteItemsPos", none([](Widget w) { VokComboBoxDeleteItemsPos(w, 1, 1); })},
        {"VokComboBoxDeleteAllItems", none([](Widget w) { VokComboBoxDeleteAllItems(w); })},
        {"VokComboBoxReplaceItems",
         none([&](Widget w) { VokComboBoxReplaceItems(w, table, 1, table); })},
        {"VokComboBoxReplaceItemsPos",
         none([&](Widget w) { VokComboBoxReplaceItemsPos(w, table, 1, 1); })},
        {"VokComboBoxReplaceItemsPosUnselected",
         none([&](Widget w) { VokComboBoxReplaceItemsPosUnselected(w, table, 1, 1); })},
        {"VokComboBoxItemExists", ret([&](Widget w) { return VokComboBoxItemExists(w, item); })},
        {"VokComboBoxItemPos", ret([&](Widget w) { return VokComboBoxItemPos(w, item); })},
        {"VokComboBoxGetMatchPos", ret([&](Widget w) {
             const Boolean found = VokComboBoxGetMatchPos(w, item, &positions, &count);
             // The outputs answer like a list without a match.
             EXPECT_EQ(positions, nullptr);
             EXPECT_EQ(count, 0);
             return found;
         })},
        {"VokComboBoxSelectPos", none([](Widget w) { VokComboBoxSelectPos(w, 1, True); })},
        {"VokComboBoxSelectItem", none([&](Widget w) { VokComboBoxSelectItem(w, item, True); })},
        {"VokComboBoxGetEditWidget", ret([](Widget w) { return VokComboBoxGetEditWidget(w); })},
        {"VokComboBoxGetListWidget", ret([](Widget w) { return VokComboBoxGetListWidget(w); })},
        {"VokComboBoxGetLabelWidget", ret([](Widget w) { return VokComboBoxGetLabelWidget(w); })},
        {"VokComboBoxGetArrowWidget", ret([](Widget w) { return VokComboBoxGetArrowWidget(w); })},
        {"VokComboBoxClearSelection", none([](Widget w) { VokComboBoxClearSelection(w, 0); })},
        {"VokComboBoxCopy", ret([](Widget w) { return VokComboBoxCopy(w, 0); })},
        {"VokComboBoxCut", ret([](Widget w) { return VokComboBoxCut(w, 0); })},
        {"VokComboBoxGetInsertionPosition",
         ret([](Widget w) { return VokComboBoxGetInsertionPosition(w); })},
        {"VokComboBoxGetLastPosition", ret([](Widget w) { return VokComboBoxGetLastPosition(w); })},
        {"VokComboBoxGetMaxLength", ret([](Widget w) { return VokComboBoxGetMaxLength(w); })},
        {"VokComboBoxGetSelection", ret([](Widget w) { return VokComboBoxGetSelection(w); })},
        {"VokComboBoxGetSelectionPosition",
         ret([&](Widget w) { return VokComboBoxGetSelectionPosition(w, &left, &right); })},
        {"VokComboBoxGetString", ret([](Widget w) { return VokComboBoxGetString(w); })},
        {"VokComboBoxInsert", none([&](Widget w) { VokComboBoxInsert(w, 0, value); })},
        {"VokComboBoxPaste", ret([](Widget w) { return VokComboBoxPaste(w); })},
        {"VokComboBoxRemove", ret([](Widget w) { return VokComboBoxRemove(w); })},
        {"VokComboBoxReplace", none([&](Widget w) { VokComboBoxReplace(w, 0, 0, value); })},
        {"VokComboBoxSetAddMode", none([](Widget w) { VokComboBoxSetAddMode(w, True); })},
        {"VokComboBoxSetHighlight",
         none([](Widget w) { VokComboBoxSetHighlight(w, 0, 1, XmHIGHLIGHT_SELECTED); })},
        {"VokComboBoxSetInsertionPosition",
         none([](Widget w) { VokComboBoxSetInsertionPosition(w, 0); })},
        {"VokComboBoxSetMaxLength", none([](Widget w) { VokComboBoxSetMaxLength(w, 3); })},
        {"VokComboBoxSetSelection", none([](Widget w) { VokComboBoxSetSelection(w, 0, 1, 0); })},
        {"VokComboBoxShowPosition", none([](Widget w) { VokComboBoxShowPosition(w, 0); })},
        {"VokComboBoxSetString", none([&](Widget w) { VokComboBoxSetString(w, value); })},
        {"VokComboBoxClearItemSelection",
         none([](Widget w) { VokComboBoxClearItemSelection(w); })},
        {"VokComboBoxShowList", none([](Widget w) { VokComboBoxShowList(w); })},
        {"VokComboBoxHideList", none([](Widget w) { VokComboBoxHideList(w); })},
        // Motif's functions by name, handed on to libXm for another widget.
        {"XmComboBoxAddItem", none([&](Widget w) { XmComboBoxAddItem(w, item, 0, False); })},
        {"XmComboBoxDeletePos", none([](Widget w) { XmComboBoxDeletePos(w, 1); })},
        {"XmComboBoxSelectItem", none([&](Widget w) { XmComboBoxSelectItem(w, item); })},
        {"XmComboBoxSetItem", none([&](Widget w) { XmComboBoxSetItem(w, item); })},
        {"XmComboBoxUpdate", none([](Widget w) { XmComboBoxUpdate(w); })},
    };

    // The table covers every exported function on a combo box: all the
    // exported names with either prefix.
    std::set<std::string> exported, covered;
    std::ifstream names(VOK_EXPORTED_NAMES);
    ASSERT_TRUE(names) << VOK_EXPORTED_NAMES;
    for (std::string line; std::getline(names, line);)
        if (line.rfind("VokComboBox", 0) == 0 || line.rfind("XmComboBox", 0) == 0)
            exported.insert(line);
    for (const auto &call : calls)
        covered.insert(call.first);
    EXPECT_EQ(covered, exported);

    Widget button = XmCreatePushButton(board, const_cast<char *>("button"), nullptr, 0);
    XtManageChild(button);
    ShowShell();
    struct Target {
        Widget w;
        const char *warning;
    } targets[] = {{nullptr, "the widget is NULL"},
                   {button, "the widget is not a VokComboBox"}};
    for (const Target &target : targets) {
        for (const auto &[name, call] : calls) {
            SCOPED_TRACE(name + (target.w ? " on a push button" : " on NULL"));
            EXPECT_EQ(call(target.w), 0);
            const std::vector<std::string> warnings = TakeWarnings();
            if (target.w && name.rfind("XmComboBox", 0) == 0) {
                // libXm's own function refuses it, in its own words.
                ASSERT_EQ(warnings.size(), 1u);
                EXPECT_NE(warnings[0].find("XmComboBox utility routine called with an invalid "
                                           "widget"),
                          std::string::npos)
                    << warnings[0];
            } else {
                EXPECT_EQ(warnings, std::vector<std::string>{name + ": " + target.warning});
            }
        }
    }
    EXPECT_TRUE(XtIsManaged(button));
    XmStringFree(item);
}

// Arguments XmList would crash on, or corrupt its tables with, are refused
// with a warning naming the function; the list, its selection and the text
// stay as they were.
TEST_F(Items, BadArgumentsChangeNothing) {
    Str item("b");
    XmString nulls[] = {nullptr, nullptr};
    XmString with_null[] = {item, nullptr};
    XmString good[] = {item, item};
    int *positions = nullptr, count = 0;
    struct Case {
        std::string warning;
        std::function<std::intptr_t(Widget)> call;
    } cases[] = {
        {"VokComboBoxAddItem: the item is NULL",
         [](Widget w) { VokComboBoxAddItem(w, nullptr, 2); return 0; }},
        {"VokComboBoxAddItemUnselected: the item is NULL",
         [](Widget w) { VokComboBoxAddItemUnselected(w, nullptr, 0); return 0; }},
        {"VokComboBoxAddItems: the item count is negative",
         [&](Widget w) { VokComboBoxAddItems(w, good, -1, 1); return 0; }},
        {"VokComboBoxAddItems: the item table is NULL",
         [](Widget w) { VokComboBoxAddItems(w, nullptr, 2, 1); return 0; }},
        {"VokComboBoxAddItems: the item table holds a NULL item",
         [&](Widget w) { VokComboBoxAddItems(w, with_null, 2, 1); return 0; }},
        {"VokComboBoxAddItemsUnselected: the item count is negative",
         [&](Widget w) { VokComboBoxAddItemsUnselected(w, good, -3, 0); return 0; }},
        {"VokComboBoxAddItemsUnselected: the item table is NULL",
         [](Widget w) { VokComboBoxAddItemsUnselected(w, nullptr, 1, 0); return 0; }},
        {"VokComboBoxAddItemsUnselected: the item table holds a NULL item",
         [&](Widget w) { VokComboBoxAddItemsUnselected(w, nulls, 2, 0); return 0; }},
        {"VokComboBoxDeleteItem: the item is NULL",
         [](Widget w) { VokComboBoxDeleteItem(w, nullptr); return 0; }},
        {"VokComboBoxDeleteItems: the item table is NULL",
         [](Widget w) { VokComboBoxDeleteItems(w, nullptr, 1); return 0; }},
        {"VokComboBoxDeleteItems: the item table holds a NULL item",
         [&](Widget w) { VokComboBoxDeleteItems(w, with_null, 2); return 0; }},
        {"VokComboBoxDeleteItems: the item count is negative",
         [&](Widget w) { VokComboBoxDeleteItems(w, good, -1); return 0; }},
        {"VokComboBoxDeletePos: the list holds no item at the position",
         [](Widget w) { VokComboBoxDeletePos(w, 4); return 0; }},
        {"VokComboBoxDeletePos: the list holds no item at the position",
         [](Widget w) { VokComboBoxDeletePos(w, -1); return 0; }},
        {"VokComboBoxDeleteItemsPos: the list holds no item at the position",
         [](Widget w) { VokComboBoxDeleteItemsPos(w, 2, 5); return 0; }},
        {"VokComboBoxReplaceItems: the item table is NULL",
         [&](Widget w) { VokComboBoxReplaceItems(w, nullptr, 1, good); return 0; }},
        {"VokComboBoxReplaceItems: the item table holds a NULL item",
         [&](Widget w) { VokComboBoxReplaceItems(w, good, 2, with_null); return 0; }},
        {"VokComboBoxReplaceItems: the item count is negative",
         [&](Widget w) { VokComboBoxReplaceItems(w, good, -2, good); return 0; }},
        {"VokComboBoxReplaceItemsPos: the item table holds a NULL item",
         [&](Widget w) { VokComboBoxReplaceItemsPos(w, nulls, 1, 2); return 0; }},
        {"VokComboBoxReplaceItemsPos: the item table is NULL",
         [](Widget w) { VokComboBoxReplaceItemsPos(w, nullptr, 1, 2); return 0; }},
        {"VokComboBoxReplaceItemsPosUnselected: the item table holds a NULL item",
         [&](Widget w) { VokComboBoxReplaceItemsPosUnselected(w, with_null, 2, 1); return 0; }},
        {"VokComboBoxReplaceItemsPosUnselected: the item count is negative",
         [&](Widget w) { VokComboBoxReplaceItemsPosUnselected(w, good, -1, 1); return 0; }},
        {"VokComboBoxItemExists: the item is NULL",
         [](Widget w) { return (std::intptr_t)VokComboBoxItemExists(w, nullptr); }},
        {"VokComboBoxItemPos: the item is NULL",
         [](Widget w) { return (std::intptr_t)VokComboBoxItemPos(w, nullptr); }},
        {"VokComboBoxGetMatchPos: the item is NULL",
         [&](Widget w) {
             return (std::intptr_t)VokComboBoxGetMatchPos(w, nullptr, &positions, &count);
         }},
        {"VokComboBoxGetMatchPos: position_list or position_count is NULL",
         [&](Widget w) {
             return (std::intptr_t)VokComboBoxGetMatchPos(w, item, nullptr, &count);
         }},
        {"VokComboBoxSelectItem: the item is NULL",
         [](Widget w) { VokComboBoxSelectItem(w, nullptr, True); return 0; }},
    };
    ShowShell();
    for (bool editable : {false, true}) {
        Widget w = RecordedWith({"a", "b", "c"}, {{XmNeditable, editable}});
        Pump();
        VokComboBoxSelectPos(w, 2, False);
        if (editable)
            SetText(w, "typed");
        const std::string text = TextOf(w);
        const Positions selected = Selected(w);
        ASSERT_EQ(selected, editable ? Positions{} : Positions{2});
        for (const Case &c : cases) {
            SCOPED_TRACE(c.warning + (editable ? ", editable" : ", read-only"));
            log.Clear();
            EXPECT_EQ(c.call(w), 0);
            EXPECT_EQ(TakeWarnings(), std::vector<std::string>{c.warning});
            EXPECT_EQ(ItemsOf(w), (Texts{"a", "b", "c"}));
            EXPECT_EQ(Selected(w), selected);
            EXPECT_EQ(TextOf(w), text);
            EXPECT_TRUE(log.calls().empty());
        }
        XtDestroyWidget(w);
    }
}

// A NULL item the application put into the list itself: deleting other
// items keeps it, and deleting its own position takes it out, each without
// corrupting the list's table.  (A static list: Motif's drop-down list in
// its shell loops on a list holding only an item without text.)  The
// positional deletions are Vok's and Motif's function on a box written for
// Motif's.
TEST_F(Items, DeletionsKeepANullItemTheListHolds) {
    struct Case {
        const char *what;
        Resources resources;
        void (*delete_pos)(Widget, int);
        std::string warning; // of a position without an item
    };
    const Case cases[] = {
        {"VokComboBoxDeletePos", {{XmNstaticList, True}}, VokComboBoxDeletePos,
         "VokComboBoxDeletePos: the list holds no item at the position"},
        {"XmComboBoxDeletePos", {{XmNcomboBoxType, XmCOMBO_BOX}}, XmComboBoxDeletePos,
         "XmComboBoxDeletePos called with an invalid position"},
    };
    ShowShell();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Widget w = Recorded(c.resources);
        XmListAddItemUnselected(List(w), nullptr, 0);
        StrArray items({"a", "b", "c"});
        XmListAddItemsUnselected(List(w), items.data(), items.size(), 0);
        Pump();
        ASSERT_EQ(ItemsOf(w), (Texts{"<no text>", "a", "b", "c"}));
        c.delete_pos(w, 5);
        const std::vector<std::string> warnings = TakeWarnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        EXPECT_EQ(ItemsOf(w), (Texts{"<no text>", "a", "b", "c"}));
        c.delete_pos(w, 2);
        EXPECT_EQ(ItemsOf(w), (Texts{"<no text>", "b", "c"}));
        StrArray gone({"c"});
        VokComboBoxDeleteItems(w, gone.data(), gone.size());
        EXPECT_EQ(ItemsOf(w), (Texts{"<no text>", "b"}));
        VokComboBoxDeleteItem(w, Str("b"));
        EXPECT_EQ(ItemsOf(w), (Texts{"<no text>"}));
        c.delete_pos(w, 1);
        EXPECT_EQ(ItemsOf(w), Texts{});
        Pump();
        XtDestroyWidget(w);
        Pump();
    }
}

} // namespace
