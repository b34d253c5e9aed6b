// The value-changed match: after every change of an editable combo box's
// text, the list selects the first item whose text (in the default
// character set) equals it, or nothing.  Each case pins the selection
// against the plain scan over the list's items as they are at that moment,
// also after the application edited the list widget directly (adding,
// replacing, deleting items, setting XmNitems), with new strings that may
// take the addresses of freed ones, for items of several segments or other
// tags, and for items whose text cannot be obtained.

#include "ComboTest.h"

#include <Vok/ComboBox.h>

#include <Xm/ListP.h>
#include <Xm/TextF.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using combotest::WithMotifReplaceLosses;

class Match : public voktest::XTestCase {
protected:
    void SetUp() override {
        XTestCase::SetUp();
        Arg args[1];
        XtSetArg(args[0], XmNeditable, True);
        combo = XmCreateComboBox(board, const_cast<char *>("combo"), args, 1);
        XtManageChild(combo);
        list = XtNameToWidget(combo, "*list");
        text = XtNameToWidget(combo, "text-input-pane");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(text, nullptr);
    }
    void TearDown() override {
        for (XmString s : strings_)
            XmStringFree(s);
        XTestCase::TearDown();
    }

    // A string freed at the end of the test.
    XmString Str(const char *s) { return Keep(XmStringCreateLocalized(const_cast<char *>(s))); }
    XmString Keep(XmString s) {
        strings_.push_back(s);
        return s;
    }

    void Add(std::initializer_list<const char *> items) {
        for (const char *s : items) {
            XmString item = XmStringCreateLocalized(const_cast<char *>(s));
            XmListAddItem(list, item, 0);
            XmStringFree(item);
        }
    }

    // The plain scan: the first item whose text in the default character
    // set equals value, converting every item.
    int PlainScan(const std::string &value) {
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
        for (int i = 0; i < count; ++i) {
            char *t = nullptr;
            if (!XmStringGetLtoR(items[i], const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &t))
                continue;
            const bool equal = std::strcmp(t, value.c_str()) == 0;
            XtFree(t);
            if (equal)
                return i + 1;
        }
        return 0;
    }

    std::vector<int> Selected() {
        int *positions = nullptr;
        int count = 0;
        std::vector<int> result;
        if (XmListGetSelectedPos(list, &positions, &count)) {
            result.assign(positions, positions + count);
            XtFree(reinterpret_cast<char *>(positions));
        }
        return result;
    }

    // Sets the text as a program does; the list must then select exactly
    // the plain scan's answer, which must be `expected`.
    void ExpectMatch(const std::string &value, int expected) {
        SCOPED_TRACE("text \"" + value + "\"");
        XmTextFieldSetString(text, const_cast<char *>(value.c_str()));
        const int plain = PlainScan(value);
        EXPECT_EQ(plain, expected);
        EXPECT_EQ(Selected(), plain == 0 ? std::vector<int>{} : std::vector<int>{plain});
    }

    Widget combo = nullptr, list = nullptr, text = nullptr;

private:
    std::vector<XmString> strings_;
};

TEST_F(Match, FirstOfEqualTextsCaseAndEmptyText) {
    Add({"apple", "Banana", "", "berry", "Banana", "banana"});
    const struct {
        const char *value;
        int expected;
    } cases[] = {
        {"Banana", 2}, {"banana", 6}, {"", 3},   {"berry", 4}, {"Ban", 0},
        {"apple", 1},  {"apple ", 0}, {"BANANA", 0}, {"Banana", 2},
    };
    for (const auto &c : cases)
        ExpectMatch(c.value, c.expected);
}

TEST_F(Match, TypedTextSelectsOnlyOnExactEquality) {
    Add({"apple", "Ban", "Banana"});
    ShowShell();
    FocusShell();
    ASSERT_TRUE(XmProcessTraversal(text, XmTRAVERSE_CURRENT));
    Pump();
    const std::vector<std::pair<KeySym, int>> keys = {
        {XK_B, 0}, {XK_a, 0}, {XK_n, 2}, {XK_a, 0}, {XK_n, 0}, {XK_a, 3}, {XK_BackSpace, 0},
    };
    std::string typed;
    for (auto [key, expected] : keys) {
        PressKey(key);
        Pump();
        if (key == XK_BackSpace)
            typed.pop_back();
        else
            typed += static_cast<char>(key);
        char *now = XmTextFieldGetString(text);
        EXPECT_EQ(std::string(now), typed);
        XtFree(now);
        const int plain = PlainScan(typed);
        EXPECT_EQ(plain, expected) << typed;
        EXPECT_EQ(Selected(), plain == 0 ? std::vector<int>{} : std::vector<int>{plain}) << typed;
    }
}

// The selected item's own text: it stays the one selected item, scrolled
// into view; another selection gives way to it.
TEST_F(Match, TextOfTheSelectedItemKeepsItInView) {
    for (int i = 1; i <= 20; ++i)
        Add({("item " + std::to_string(i)).c_str()});
    XtVaSetValues(list, XmNvisibleItemCount, 5, nullptr);
    XmListSelectPos(list, 15, False);
    XmListSetPos(list, 1);
    ExpectMatch("item 15", 15);
    int top = 0, visible = 0;
    XtVaGetValues(list, XmNtopItemPosition, &top, XmNvisibleItemCount, &visible, nullptr);
    EXPECT_LE(top, 15);
    EXPECT_GT(top + visible, 15);
    // Above the view, and the first item just past its bottom.
    XmListSetPos(list, 16);
    ExpectMatch("item 15", 15);
    XtVaGetValues(list, XmNtopItemPosition, &top, nullptr);
    EXPECT_EQ(top, 15);
    XmListSetPos(list, 10);
    ExpectMatch("item 15", 15);
    XtVaGetValues(list, XmNtopItemPosition, &top, nullptr);
    EXPECT_EQ(top, 11);
    XmListSetBottomPos(list, 20);
    ExpectMatch("item 3", 3);
    XtVaGetValues(list, XmNtopItemPosition, &top, nullptr);
    EXPECT_LE(top, 3);
    ExpectMatch("item 3", 3);
    ExpectMatch("item", 0);
}

TEST_F(Match, ItemsAddedToTheListDirectly) {
    Add({"one", "two", "three"});
    ExpectMatch("two", 2);
    ExpectMatch("four", 0);
    XmListAddItem(list, Str("four"), 0);
    ExpectMatch("four", 4);
    // An earlier item of the same text comes first.
    XmListAddItem(list, Str("four"), 1);
    ExpectMatch("four", 1);
    ExpectMatch("two", 3);
    XmString more[] = {Str("two"), Str("five")};
    XmListAddItems(list, more, 2, 2);
    ExpectMatch("two", 2);
    ExpectMatch("five", 3);
    XmListAddItemUnselected(list, Str("six"), 0);
    ExpectMatch("six", 8);
}

// Under multiple and extended selection XmList keeps an item marked
// selected that its selected positions no longer name once an item equal to
// a selected one was added beside it and another item deleted; deselecting
// all leaves the mark, and the next selection names the item again.  When
// the marked item is the one matched (its text replaced), selecting it under
// multiple selection takes the mark off instead, and nothing is selected.
// Either way the match leaves its own item the one selected, the location
// cursor on it, by the time the application hears of the change; in an
// editable box set as typed text is, in a read-only one by
// VokComboBoxSetString.
TEST_F(Match, AnItemXmListStillMarksSelectedGivesWay) {
    struct Case {
        unsigned char policy;
        bool editable;
        bool marked_matched; // the marked item is given the text matched
    };
    for (const Case &c :
         {Case{XmEXTENDED_SELECT, true, false}, Case{XmMULTIPLE_SELECT, true, false},
          Case{XmEXTENDED_SELECT, true, true}, Case{XmMULTIPLE_SELECT, true, true},
          Case{XmEXTENDED_SELECT, false, true}, Case{XmMULTIPLE_SELECT, false, true}}) {
        SCOPED_TRACE(std::string(c.policy == XmEXTENDED_SELECT ? "extended" : "multiple") +
                     " selection, " + (c.editable ? "editable" : "read-only") +
                     (c.marked_matched ? ", the marked item matched" : ", another item matched"));
        Widget w = combotest::Create(
            board, {{XmNeditable, c.editable}, {XmNselectionPolicy, c.policy}}, "marked");
        Widget l = combotest::List(w);
        for (const char *item : {"x", "y", "k"})
            XmListAddItemUnselected(l, Str(item), 0);
        XmListSelectPos(l, 1, False);
        XmListAddItem(l, Str("x"), 3); // selected as well: it equals a selected item
        XmListDeletePos(l, 4);
        if (c.marked_matched) {
            XmString z = Str("z");
            WithMotifReplaceLosses(l, [&] { XmListReplaceItemsPos(l, &z, 1, 3); });
        }
        XmListDeselectAllItems(l);
        ASSERT_EQ(combotest::Selected(w), std::vector<int>{});
        std::vector<int> heard;
        int cursor = 0;
        struct Seen {
            std::vector<int> *heard;
            int *cursor;
            Widget list;
        } seen{&heard, &cursor, l};
        XtAddCallback(
            w, XmNvalueChangedCallback,
            [](Widget box, XtPointer client, XtPointer) {
                auto *s = static_cast<Seen *>(client);
                *s->heard = combotest::Selected(box);
                *s->cursor = XmListGetKbdItemPos(s->list);
            },
            &seen);
        const char *value = c.marked_matched ? "z" : "y";
        const int matched = c.marked_matched ? 3 : 2;
        if (c.editable)
            XmTextFieldSetString(combotest::Text(w), const_cast<char *>(value));
        else
            VokComboBoxSetString(w, const_cast<char *>(value));
        EXPECT_EQ(combotest::Selected(w), std::vector<int>{matched});
        EXPECT_EQ(heard, std::vector<int>{matched});
        EXPECT_EQ(cursor, matched);
        EXPECT_EQ(XmListGetKbdItemPos(l), matched);
        XtDestroyWidget(w);
    }
}

// Each replacement frees the list's old string and copies the new one,
// which the allocator may place where the freed one was: the same pointer
// at the same position with another text, possibly several times running.
TEST_F(Match, ReplacementsAtOnePositionRunning) {
    Add({"alpha", "beta", "gamma"});
    ExpectMatch("beta", 2);
    const char *texts[] = {"delta", "beta", "epsilon", "alpha", "zeta", "zeta", "eta"};
    std::string previous = "beta";
    for (const char *t : texts) {
        XmString item = XmStringCreateLocalized(const_cast<char *>(t));
        WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, &item, 1, 2); });
        XmStringFree(item);
        ExpectMatch(t, std::strcmp(t, "alpha") == 0 ? 1 : 2);
        ExpectMatch(previous, PlainScan(previous));
        previous = t;
    }
    // Unselected replacement and replacement by item.
    XmString first = XmStringCreateLocalized(const_cast<char *>("eta"));
    WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPosUnselected(list, &first, 1, 1); });
    XmStringFree(first);
    ExpectMatch("eta", 1);
    XmString old_items[] = {Str("gamma")}, new_items[] = {Str("theta")};
    WithMotifReplaceLosses(list, [&] { XmListReplaceItems(list, old_items, 1, new_items); });
    ExpectMatch("theta", 3);
    ExpectMatch("gamma", 0);
    int third[] = {3};
    XmString eta[] = {Str("eta")};
    WithMotifReplaceLosses(list, [&] { XmListReplacePositions(list, third, eta, 1); });
    ExpectMatch("eta", 1);
    ExpectMatch("theta", 0);
}

// Two replacements at one position between two changes of the text: the
// second new string may be given the address of the string that stood there
// when the text last changed, freed by the first replacement.  The list then
// holds the same pointer at the same position, with another text, and as
// many items as before.
TEST_F(Match, TwoReplacementsInARowAtOnePosition) {
    Add({"item-a", "item-b", "item-c"});
    const std::pair<const char *, const char *> rounds[] = {
        {"item-x", "item-y"}, {"item-q", "item-b"}, {"item-r", "item-z"},
        {"item-s", "item-a"}, {"item-t", "item-w"}, {"item-u", "item-c"},
        {"item-v", "item-b"}, {"item-p", "item-o"},
    };
    int reused = 0;
    for (auto [between, last] : rounds) {
        ExpectMatch("item-b", PlainScan("item-b"));
        XmStringTable items = nullptr;
        XtVaGetValues(list, XmNitems, &items, nullptr);
        XmString before = items[1];
        for (const char *t : {between, last}) {
            // Made with XmStringCreate, which allocates nothing else first.
            XmString item =
                XmStringCreate(const_cast<char *>(t), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
            WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, &item, 1, 2); });
            XmStringFree(item);
        }
        XtVaGetValues(list, XmNitems, &items, nullptr);
        reused += items[1] == before;
        ExpectMatch(last, std::strcmp(last, "item-a") == 0 ? 1 : 2);
        ExpectMatch(between, 0);
        for (const char *probe : {"item-a", "item-b", "item-c", "item-y"})
            ExpectMatch(probe, PlainScan(probe));
    }
    // Whether the allocator did reuse an address is its own affair: here it
    // does for a match that compares pointers alone; it cannot while the
    // match holds a reference on the old string.  Recorded, not asserted.
    RecordProperty("addresses_reused", reused);
}

// Replacements before, at and after the item the text matches, each
// followed by texts found before, at and after it, and by texts no item
// has: an edit after the match leaves it the first, and is seen by every
// later text that reaches it.
TEST_F(Match, ReplacementsAroundTheMatchedItem) {
    for (int i = 1; i <= 40; ++i)
        Add({("item " + std::to_string(i)).c_str()});
    const struct {
        int pos; // replaced, by a string of this text
        const char *text;
        const char *probe; // then the texts set: this one first
    } steps[] = {
        {30, "item 5", "item 5"},   {30, "late", "item 2"},      {35, "item 2", "item 2"},
        {25, "other", "item 10"},   {3, "item 10", "item 10"},   {10, "ten", "item 3"},
        {15, "fifteen", "item 15"}, {20, "item 20b", "none"},    {40, "last", "item 1"},
        {1, "first", "item 1"},     {12, "item 12", "item 12"},  {39, "item 39b", "item 38"},
        {2, "item 38", "item 38"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE("position " + std::to_string(step.pos) + " replaced by \"" + step.text +
                     "\"");
        XmString item = XmStringCreateLocalized(const_cast<char *>(step.text));
        WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, &item, 1, step.pos); });
        XmStringFree(item);
        ExpectMatch(step.probe, PlainScan(step.probe));
        for (const char *probe : {"item 1", "item 2", "item 5", "item 10", "item 12", "item 15",
                                  "item 38", "item 39", "item 39b", "item 20b", "late", "other",
                                  "ten", "fifteen", "last", "first", "none"})
            ExpectMatch(probe, PlainScan(probe));
        ExpectMatch(step.text, PlainScan(step.text));
    }
}

TEST_F(Match, ItemsSetOnTheListWithXtSetValues) {
    Add({"red", "green", "blue"});
    ExpectMatch("blue", 3);
    const std::vector<std::vector<const char *>> tables = {
        {"blue", "green", "red"}, {"cyan", "green", "blue"}, {"cyan", "cyan", "cyan"},
        {"blue", "blue", "red"},  {"blue"},                  {},
    };
    for (const auto &table : tables) {
        std::vector<XmString> items;
        for (const char *s : table)
            items.push_back(XmStringCreateLocalized(const_cast<char *>(s)));
        XtVaSetValues(list, XmNitems, items.data(), XmNitemCount, static_cast<int>(items.size()),
                      nullptr);
        for (XmString s : items)
            XmStringFree(s);
        for (const char *probe : {"red", "green", "blue", "cyan"})
            ExpectMatch(probe, PlainScan(probe));
    }
    ExpectMatch("blue", 0);
}

TEST_F(Match, DeletionsAndAdditionsThatKeepTheCount) {
    Add({"a", "b", "c", "d"});
    ExpectMatch("c", 3);
    XmListDeletePos(list, 1);
    XmListAddItem(list, Str("c"), 1);
    ExpectMatch("c", 1);
    XmListDeleteItem(list, Str("c"));
    XmListAddItem(list, Str("x"), 0);
    ExpectMatch("c", 2);
    ExpectMatch("x", 4);
    XmListDeleteAllItems(list);
    ExpectMatch("x", 0);
    Add({"x", "y", "z", "c"});
    ExpectMatch("c", 4);
    ExpectMatch("x", 1);
}

TEST_F(Match, SeveralSegmentsOtherTagsAndNoText) {
    // Two segments in the default set; a first segment of another tag; an
    // item of another tag only (no text in the default set); a separator.
    XmString two = Keep(XmStringConcat(Str("Ban"), Str("ana")));
    XmString other_first = Keep(XmStringConcat(
        Keep(XmStringCreate(const_cast<char *>("other"), const_cast<char *>("OTHER"))),
        Str("Banana")));
    XmString other_only =
        Keep(XmStringCreate(const_cast<char *>("Banana"), const_cast<char *>("OTHER")));
    XmString separated = Keep(XmStringConcat(
        Keep(XmStringConcat(Str("Ban"), Keep(XmStringSeparatorCreate()))), Str("ana")));
    XmString items[] = {other_only, two, other_first, separated, Str("Banana"), Str("other")};
    XmListAddItems(list, items, 6, 0);
    for (const char *probe : {"Banana", "Ban", "ana", "other", "Ban\nana", "otherBanana"})
        ExpectMatch(probe, PlainScan(probe));
    // Whatever the conversion gives, an item whose text cannot be obtained
    // is never the answer, and "Banana" is found among the items.
    EXPECT_NE(PlainScan("Banana"), 0);
    EXPECT_NE(PlainScan("Banana"), 1);
    // Replaced by an item without text at the matching position.
    const int at = PlainScan("Banana");
    XmString none = XmStringCreate(const_cast<char *>("Banana"), const_cast<char *>("OTHER"));
    WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, &none, 1, at); });
    XmStringFree(none);
    ExpectMatch("Banana", PlainScan("Banana"));
    EXPECT_NE(PlainScan("Banana"), at);
}

// One string shared by many list positions: beyond the number of
// references Motif shares, copies are strings of their own.
TEST_F(Match, OneStringAtManyPositions) {
    XmString same = Str("same");
    for (int i = 0; i < 150; ++i)
        XmListAddItem(list, same, 0);
    XmListAddItem(list, Str("last"), 0);
    ExpectMatch("same", 1);
    ExpectMatch("last", 151);
    XmString first[] = {Str("first")};
    WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, first, 1, 1); });
    ExpectMatch("same", 2);
    ExpectMatch("first", 1);
    XmString last[] = {Str("last")};
    WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, last, 1, 100); });
    ExpectMatch("last", 100);
}

TEST_F(Match, ItemsChangedThroughTheComboBox) {
    VokComboBoxAddItem(combo, Str("pear"), 0);
    VokComboBoxAddItem(combo, Str("plum"), 0);
    ExpectMatch("plum", 2);
    VokComboBoxAddItem(combo, Str("plum"), 1);
    ExpectMatch("plum", 1);
    XmString fig[] = {Str("fig")};
    WithMotifReplaceLosses(list, [&] { VokComboBoxReplaceItemsPos(combo, fig, 1, 1); });
    ExpectMatch("plum", 3);
    VokComboBoxDeletePos(combo, 3);
    ExpectMatch("plum", 0);
    ExpectMatch("fig", 1);
    VokComboBoxDeleteAllItems(combo);
    ExpectMatch("fig", 0);
}

} // namespace

namespace {

// Sorted insertion keeps the texts it compared from one insertion to the
// next.  After direct edits of the list (replacements, possibly with new
// strings at freed addresses), each insertion must land where a binary
// search over the texts as they are now puts it.
class SortedMatch : public Match {
protected:
    void SetUp() override {
        Match::SetUp();
        XtVaSetValues(combo, XmNsorted, True, nullptr);
    }

    // The binary search over the current texts, by byte order; items
    // without text compare as "".  Equal or after: behind the item met.
    int SearchedPos(const char *text) {
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
        if (count <= 0)
            return 1;
        int low = 0, high = count - 1, mid = 0, cmp = 0;
        do {
            mid = low + (high - low) / 2;
            char *t = nullptr;
            bool has = XmStringGetLtoR(items[mid], const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &t);
            cmp = std::strcmp(text, has ? t : "");
            XtFree(t);
            if (cmp < 0)
                high = mid - 1;
            else if (cmp > 0)
                low = mid + 1;
        } while (cmp != 0 && low <= high);
        return cmp >= 0 ? mid + 2 : mid + 1;
    }

    std::string TextAt(int pos) {
        XmStringTable items = nullptr;
        XtVaGetValues(list, XmNitems, &items, nullptr);
        char *t = nullptr;
        if (!XmStringGetLtoR(items[pos - 1], const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &t))
            return "<none>";
        std::string s = t;
        XtFree(t);
        return s;
    }

    // How many more references Motif gives on s before it copies instead.
    static std::size_t Shares(XmString s) {
        std::vector<XmString> copies;
        for (XmString copy = XmStringCopy(s);; copy = XmStringCopy(s)) {
            copies.push_back(copy);
            if (copy != s || copies.size() > 100000)
                break;
        }
        for (XmString c : copies)
            XmStringFree(c);
        return copies.size() - 1;
    }

    void ExpectInsertedWhereSearched(const char *text) {
        SCOPED_TRACE(std::string("insert \"") + text + "\"");
        const int want = SearchedPos(text);
        XmString item = XmStringCreateLocalized(const_cast<char *>(text));
        VokComboBoxAddItem(combo, item, 0);
        XmStringFree(item);
        EXPECT_EQ(TextAt(want), text);
    }
};

// A list string that Motif no longer shares (its reference count at the
// limit) cannot be held by the caches: the match answers by the plain scan,
// and sorted insertion compares it by its real text.  Replaced twice at its
// position, by strings made right after the old ones were freed, it leaves
// no trace in the match.
TEST_F(SortedMatch, AStringMotifNoLongerShares) {
    Add({"b", "d", "f"});
    XmStringTable items = nullptr;
    XtVaGetValues(list, XmNitems, &items, nullptr);
    const XmString limited = items[1];
    std::vector<XmString> references;
    for (;;) {
        XmString copy = XmStringCopy(limited);
        if (copy != limited) { // a string of its own: the limit is reached
            XmStringFree(copy);
            break;
        }
        references.push_back(copy);
    }
    ASSERT_GT(references.size(), 10u);
    ExpectMatch("d", 2);
    ExpectMatch("f", 3);
    ExpectInsertedWhereSearched("c");
    EXPECT_EQ(TextAt(2), "c");
    ExpectMatch("d", 3);
    // Replaced twice: it goes with the first replacement's end (the
    // references above were its last), and the second string is made right
    // after, where it may take its place in memory.
    auto replace = [&](XmString item) {
        WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, &item, 1, 3); });
        XmStringFree(item);
    };
    replace(XmStringCreate(const_cast<char *>("t"), const_cast<char *>(XmFONTLIST_DEFAULT_TAG)));
    for (XmString r : references)
        XmStringFree(r);
    XmString q = XmStringCreate(const_cast<char *>("q"), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    replace(q);
    ExpectMatch("q", 3);
    ExpectMatch("d", 0);
    ExpectMatch("t", 0);
}

// A destroyed combo box gives back its references on the item strings,
// those of its match and those of the texts sorted insertion kept (also for
// a string the list no longer holds): Motif shares the string as often as
// a new one again.
TEST_F(SortedMatch, ADestroyedComboBoxReleasesItsStrings) {
    auto shares = [](XmString s) { return Shares(s); };
    XmString kept = Str("kept"), dropped = Str("dropped");
    const std::size_t unshared = shares(Str("fresh"));
    ASSERT_EQ(shares(kept), unshared);
    for (const char *t : {"a", "m", "z"})
        VokComboBoxAddItem(combo, Str(t), 0);
    VokComboBoxAddItem(combo, kept, 0);
    VokComboBoxAddItem(combo, dropped, 0);
    VokComboBoxAddItem(combo, Str("l"), 0); // compares with both
    ExpectMatch("kept", 3); // the match holds the list's strings
    EXPECT_LT(shares(kept), unshared);
    VokComboBoxDeleteItem(combo, dropped);
    EXPECT_LT(shares(dropped), unshared) << "its text stays kept";
    XtDestroyWidget(combo);
    Pump();
    EXPECT_EQ(shares(kept), unshared);
    EXPECT_EQ(shares(dropped), unshared);
}

TEST_F(SortedMatch, InsertionsAfterDirectReplacements) {
    for (const char *t : {"d", "b", "f", "h", "j"})
        ExpectInsertedWhereSearched(t);
    // Two replacements in a row at one position, by strings made right
    // after the old one was freed; then the middle item without text.
    const std::vector<std::vector<const char *>> rounds = {
        {"x", "c"}, {"y", "a"}, {"z", "i"}};
    const char *probes[] = {"e", "g", "c0", "k"};
    int round = 0;
    for (const auto &texts : rounds) {
        for (const char *t : texts) {
            XmString item =
                XmStringCreate(const_cast<char *>(t), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
            WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, &item, 1, 3); });
            XmStringFree(item);
        }
        ExpectInsertedWhereSearched(probes[round++]);
    }
    XmString none = XmStringCreate(const_cast<char *>("m"), const_cast<char *>("OTHER"));
    int count = 0;
    XtVaGetValues(list, XmNitemCount, &count, nullptr);
    WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, &none, 1, (count + 1) / 2); });
    XmStringFree(none);
    ExpectInsertedWhereSearched(probes[round]);
    ExpectInsertedWhereSearched("");
}

// Hundreds of texts of every length up to well past a short one, empty
// ones and items without text among them, inserted in shuffled order: each
// lands where a search over the current texts puts it, while the texts kept
// grow.  Emptied directly, the list leaves many more texts kept than items:
// the next insertion forgets them and gives their strings back.  A box made
// after this one is destroyed starts with nothing kept.
TEST_F(SortedMatch, ManyTextsOfEveryLengthThenTheListEmptiedDirectly) {
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        std::string t;
        for (int k = 0; k < i % 40; ++k)
            t += static_cast<char>('a' + (i * 7 + k * 3) % 26);
        texts.push_back(t);
    }
    std::shuffle(texts.begin(), texts.end(), std::mt19937(20261225));
    int n = 0;
    for (const std::string &t : texts) {
        ExpectInsertedWhereSearched(t.c_str());
        if (++n % 50 == 0) {
            // Without text in the default character set: compared as "".
            SCOPED_TRACE("an item without text");
            const int want = SearchedPos("");
            XmString item =
                Keep(XmStringCreate(const_cast<char *>(t.c_str()), const_cast<char *>("OTHER")));
            VokComboBoxAddItem(combo, item, 0);
            EXPECT_EQ(TextAt(want), "<none>");
        }
    }
    const std::size_t unshared = Shares(Str("fresh"));
    XmString probe = Str("probe, a text too long to be kept in place");
    ASSERT_EQ(Shares(probe), unshared);
    VokComboBoxAddItem(combo, probe, 0);
    XmListDeleteAllItems(list);
    EXPECT_LT(Shares(probe), unshared) << "its text stays kept";
    VokComboBoxAddItem(combo, Str("m"), 0);
    VokComboBoxAddItem(combo, Str("a"), 0);
    EXPECT_EQ(Shares(probe), unshared);
    EXPECT_EQ(TextAt(1), "a");
    EXPECT_EQ(TextAt(2), "m");

    XtDestroyWidget(combo);
    Pump();
    Arg args[2];
    XtSetArg(args[0], XmNeditable, True);
    XtSetArg(args[1], XmNsorted, True);
    combo = XmCreateComboBox(board, const_cast<char *>("combo"), args, 2);
    XtManageChild(combo);
    list = XtNameToWidget(combo, "*list");
    ASSERT_NE(list, nullptr);
    for (const char *t : {"k", "c", "x", "a"})
        ExpectInsertedWhereSearched(t);
    EXPECT_EQ(TextAt(1), "a");
    EXPECT_EQ(TextAt(4), "x");
}

} // namespace
