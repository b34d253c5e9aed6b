// A read-only combo box typed at in a UTF-8 locale, as every current
// distribution runs its programs: the program runs in C.UTF-8 with Xt's
// language procedure, and keys are typed for real through XTest, keysyms
// the server's keyboard map lacks (adiaeresis, Eacute, ...) on spare
// keycodes given them for the test.  A typed character is one character
// of the locale, compared with the items' first characters in either case
// by the locale's case mapping; with typeAheadInterval, characters typed
// in quick succession build a prefix.

#include "ComboTest.h"

#include <Vok/ComboBox.h>

#include <Xm/List.h>
#include <Xm/TextF.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace combotest;

using Names = std::vector<std::string>;

// The user's keys, one after another; after each, the position selected
// (0: the key changed nothing and reached nobody).
struct Keys {
    const char *keys; // UTF-8, one key a character
    std::vector<int> found;
};

class Utf8Typing : public voktest::XTestCase {
protected:
    // The locale must be chosen before the display opens: Xt's language
    // procedure sets it from the environment when it does.
    static void SetUpTestSuite() {
        setenv("LC_ALL", "C.UTF-8", 1);
        XtSetLanguageProc(nullptr, nullptr, nullptr);
        voktest::Session::Get();
    }

    void SetUp() override {
        XTestCase::SetUp();
        ASSERT_GT(MB_CUR_MAX, 1u) << "not a multibyte locale: " << std::setlocale(LC_CTYPE, nullptr);
        ASSERT_TRUE(XSupportsLocale());
    }

    // A combo box in the board, with the lists the tests read recorded.
    Widget Recorded(const Resources &resources = {}, const char *name = "combo") {
        Widget w = Create(board, resources, name);
        RecordLists(log, w, {kSelection, kUnselection, kModifyVerify});
        return w;
    }

    // The keysym of a character: Latin-1 ones are their own code, others
    // are the Unicode keysyms.
    static KeySym SymOf(wchar_t c) {
        if (c == L' ')
            return XK_space;
        if ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff))
            return static_cast<KeySym>(c);
        return 0x01000000 | static_cast<KeySym>(c);
    }

    // A keycode that types sym: the server's own, or else a keycode without
    // any symbol, given sym on both levels.
    KeyCode KeyFor(KeySym sym) {
        if (KeyCode code = XKeysymToKeycode(dpy(), sym))
            return code;
        int min = 0, max = 0, per = 0;
        XDisplayKeycodes(dpy(), &min, &max);
        KeySym *map = XGetKeyboardMapping(dpy(), static_cast<KeyCode>(min), max - min + 1, &per);
        KeyCode spare = 0;
        for (int code = max; code >= min && spare == 0; --code) {
            bool empty = true;
            for (int i = 0; i < per; ++i)
                empty = empty && map[(code - min) * per + i] == NoSymbol;
            if (empty && remapped_.count(static_cast<KeyCode>(code)) == 0)
                spare = static_cast<KeyCode>(code);
        }
        XFree(map);
        if (spare == 0)
            return 0;
        KeySym syms[2] = {sym, sym};
        XChangeKeyboardMapping(dpy(), spare, 2, syms, 1);
        XSync(dpy(), False);
        Pump(); // the mapping notification reaches Xlib and Xt
        remapped_[spare] = sym;
        return XKeysymToKeycode(dpy(), sym);
    }

    // Types a UTF-8 text key by key.  A read-only combo box refuses every
    // key, and Motif loses its copy of each refused one.
    void Type(const std::string &utf8, bool refused = true) {
        std::mbstate_t state{};
        const char *p = utf8.c_str();
        std::size_t left = utf8.size();
        while (left > 0) {
            wchar_t c = 0;
            const std::size_t used = std::mbrtowc(&c, p, left, &state);
            ASSERT_TRUE(used != 0 && used <= left) << "not UTF-8: " << utf8;
            const KeySym sym = SymOf(c);
            ASSERT_NE(KeyFor(sym), 0) << "no keycode for keysym " << std::hex << sym;
            MotifLosesMemory refused_letter(refused);
            PressKey(sym);
            p += used;
            left -= used;
        }
    }

    // The text field's verification record for a block of exactly length
    // bytes, in a buffer that ends there, with a key event of the given time
    // (none when time is 0).
    void Verify(Widget w, const char *bytes, int length, Time time = 0) {
        std::vector<char> buffer(bytes, bytes + length);
        XmTextBlockRec block{};
        block.ptr = buffer.data();
        block.length = length;
        block.format = XmFMT_8_BIT;
        XEvent key{};
        key.type = KeyPress;
        key.xkey.display = dpy();
        key.xkey.window = XtWindow(Text(w));
        key.xkey.time = time;
        XmTextVerifyCallbackStruct record{};
        record.reason = XmCR_MODIFYING_TEXT_VALUE;
        record.doit = True;
        record.event = time ? &key : nullptr;
        record.text = &block;
        XtCallCallbacks(Text(w), XmNmodifyVerifyCallback, &record);
        EXPECT_FALSE(record.doit);
    }

    std::vector<int> Now(Widget w) { return Selected(w); }

    // Starts from the item at start, types the keys one by one and checks
    // after each what it selected, showed and reported.
    void ExpectKeys(Widget w, const std::vector<std::string> &items, int start, const Keys &keys) {
        Start(w, start);
        int current = start;
        std::mbstate_t state{};
        const char *p = keys.keys;
        for (int found : keys.found) {
            wchar_t c = 0;
            const std::size_t n = std::mbrtowc(&c, p, std::strlen(p), &state);
            ASSERT_TRUE(n > 0 && n <= std::strlen(p)) << "fewer keys than results";
            const std::string key(p, n);
            p += n;
            SCOPED_TRACE("key " + key);
            const std::string before = TextOf(w);
            log.Clear();
            Type(key);
            if (found == 0) {
                EXPECT_EQ(CalledLists(log), Names{}) << "no callback at all";
                EXPECT_EQ(TextOf(w), before);
                EXPECT_EQ(Now(w), current ? std::vector<int>{current} : std::vector<int>{});
                continue;
            }
            current = found;
            EXPECT_EQ(Now(w), std::vector<int>{current});
            EXPECT_EQ(TextOf(w), items[current - 1]);
            auto selections = log.Of(kSelection);
            ASSERT_EQ(selections.size(), 1u);
            EXPECT_EQ(selections[0].index, current);
            EXPECT_TRUE(selections[0].has_event);
            EXPECT_EQ(selections[0].event_type, KeyPress);
            EXPECT_EQ(log.Of(kModifyVerify).size(), 0u);
        }
    }

    void ShowAndFocus(Widget w) {
        ShowShell();
        FocusShell();
        ASSERT_TRUE(XmProcessTraversal(Text(w), XmTRAVERSE_CURRENT));
        Pump();
    }

private:
    std::map<KeyCode, KeySym> remapped_;
};

const std::vector<std::string> kFruit = {"Birne", "Äpfel", "Zitrone", "ähnlich", "Éclair"};

// --- One character is one character of the locale ---------------------------

// "ä" reaches the verification as two bytes and is one typed character:
// it finds "Äpfel" and "ähnlich" in turn, in either case; "É" finds
// "Éclair"; ASCII letters go on as before.
TEST_F(Utf8Typing, FirstLetterByCharacter) {
    struct Case {
        int start;
        Keys keys;
    } cases[] = {
        {1, {"ääÄ", {2, 4, 2}}},
        {1, {"É", {5}}},
        {1, {"é", {5}}},
        {5, {"éz", {0, 3}}}, // the selected item itself is no next item
        {0, {"Ä", {2}}},
        {3, {"bB", {1, 0}}},
        {1, {"ö", {0}}},
    };
    Widget w = Recorded();
    AddItems(w, kFruit);
    ShowAndFocus(w);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("from ") + std::to_string(c.start) + ": " + c.keys.keys);
        ExpectKeys(w, kFruit, c.start, c.keys);
    }
}

// The verification's block, handed over directly: exactly length bytes
// count.  One character of the locale is a typed character; a block of
// more characters is a paste; bytes that are no character of the locale
// count one by one, and never match a character of an item.
TEST_F(Utf8Typing, BlocksAreCountedInCharacters) {
    const std::vector<std::string> items = {"Birne", "Äpfel", "Éclair", "äp", "Zitrone"};
    Widget w = Recorded();
    AddItems(w, items);
    struct Case {
        const char *what;
        std::string bytes;
        int selected;
    } cases[] = {
        {"one character of two bytes", "\xc3\xa4", 2},
        {"two characters: a paste of that text", "\xc3\xa4p", 4},
        {"a character and a trailing byte: a paste", "\xc3\xa4\xff", 1},
        {"a byte cut off its character", "\xc3", 1},
        {"a byte that starts no character", "\xe9", 1},
        {"\"É\", two bytes", "\xc3\x89", 3},
        {"the byte at the end of a sequence of two", std::string("\xa4"), 1},
        {"a letter of ASCII", "z", 5},
        {"three bytes, the first character of two", "\xc3\xa4z", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start(w, 1);
        log.Clear();
        Verify(w, c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(Now(w), std::vector<int>{c.selected});
        EXPECT_EQ(TextOf(w), items[c.selected - 1]);
    }
    // The first byte of "ä" alone, in a buffer that holds both.
    Start(w, 1);
    Verify(w, "\xc3\xa4", 1);
    EXPECT_EQ(Now(w), std::vector<int>{1});
}

// An editable combo box takes the typed characters as text, type-ahead or
// not, and offers each to the application.
TEST_F(Utf8Typing, EditableBoxTakesTypedTextAsText) {
    Widget w = Recorded({{XmNeditable, True}, {XmNtypeAheadInterval, 60000}});
    AddItems(w, kFruit);
    ShowAndFocus(w);
    log.Clear();
    Type("ähn", false);
    EXPECT_EQ(TextOf(w), "ähn");
    EXPECT_EQ(log.Of(kModifyVerify).size(), 3u);
    EXPECT_EQ(log.Of(kSelection).size(), 0u);
}

// --- Type-ahead ---------------------------------------------------------------

const std::vector<std::string> kCountries = {
    "Canada", "Chad", "Chile", "China", "Colombia", "Côte d'Ivoire", "Croatia", "Cuba",
    "Haiti",  "Österreich", "Oman", "Éire"};

// Characters typed well within the interval build a prefix: its first
// character jumps as the first-letter search does, each further one selects
// the first item from the selected one on that starts with the whole
// prefix, in either case.  A prefix no item starts with changes nothing,
// unless it is one character repeated: that goes through the items of the
// letter.
TEST_F(Utf8Typing, TypeAheadBuildsAPrefix) {
    struct Case {
        int start;
        Keys keys;
    } cases[] = {
        {0, {"chin", {1, 2, 3, 4}}},
        {0, {"CHIN", {1, 2, 3, 4}}},
        {0, {"ccc", {1, 2, 3}}},
        {8, {"cc", {1, 2}}},   // wrapping round
        {0, {"cô", {1, 6}}},
        {0, {"CÔT", {1, 6, 6}}},
        {0, {"chx", {1, 2, 0}}},        // no item: the selection stays
        {0, {"chadx", {1, 2, 2, 2, 0}}}, // longer than any item
        {2, {"ch", {3, 3}}},           // from the selected one on
        {0, {"öm", {10, 0}}},
        {0, {"oo", {11, 0}}}, // "o" is no "Ö"; Oman is the only "o" item
        {0, {"éi", {12, 12}}},
        {0, {"xc", {0, 0}}}, // "xc": no item, not repeated
    };
    Widget w = Recorded({{XmNtypeAheadInterval, 600000}});
    AddItems(w, kCountries);
    ShowAndFocus(w);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("from ") + std::to_string(c.start) + ": " + c.keys.keys);
        ExpectKeys(w, kCountries, c.start, c.keys);
        // The next case starts a new prefix.
        PressKey(XK_Up);
    }
}

// A box of one item: its letter finds it again, a longer prefix of its
// text too, anything else nothing.
TEST_F(Utf8Typing, TypeAheadInABoxOfOneItem) {
    const std::vector<std::string> one = {"Österreich"};
    Widget w = Recorded({{XmNtypeAheadInterval, 600000}});
    AddItems(w, one);
    ShowAndFocus(w);
    ExpectKeys(w, one, 0, Keys{"östx", {1, 1, 1, 0}});
}

// Characters typed further apart than the interval each start a prefix:
// the server stamps each key at least the delay after the one before.
TEST_F(Utf8Typing, TypeAheadEndsWhenTheIntervalPasses) {
    Widget w = Recorded({{XmNtypeAheadInterval, 5}});
    AddItems(w, kCountries);
    ShowAndFocus(w);
    Start(w, 0);
    Display *d = dpy();
    const KeyCode c = KeyFor(XK_c), h = KeyFor(XK_h);
    {
        MotifLosesMemory refused_letters;
        XTestFakeKeyEvent(d, c, True, CurrentTime);
        XTestFakeKeyEvent(d, c, False, CurrentTime);
        XTestFakeKeyEvent(d, h, True, 50);
        XTestFakeKeyEvent(d, h, False, CurrentTime);
        XSync(d, False);
        Pump();
    }
    // "c" then, as a new prefix, "h": Haiti, not Chad.
    EXPECT_EQ(Now(w), std::vector<int>{9});
}

// The interval measured with the key events' times: a character typed
// exactly the interval after the one before starts a new prefix, one
// typed a millisecond sooner extends it, across the server clock's wrap
// too; a character without a key event starts a new prefix.
TEST_F(Utf8Typing, TypeAheadIntervalByTheKeyEventsTimes) {
    Widget w = Recorded({{XmNtypeAheadInterval, 100}});
    AddItems(w, kCountries);
    struct Case {
        const char *what;
        Time first, second;
        int selected; // after "c" then "h"
    } cases[] = {
        {"a millisecond within", 1000, 1099, 2},
        {"exactly the interval", 1000, 1100, 9},
        {"beyond it", 1000, 5000, 9},
        {"across the clock's wrap", 0xfffffff0UL, 0x10, 2},
        {"no key event for the second", 1000, 0, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start(w, 0);
        Verify(w, "c", 1, c.first);
        ASSERT_EQ(Now(w), std::vector<int>{1});
        Verify(w, "h", 1, c.second);
        EXPECT_EQ(Now(w), std::vector<int>{c.selected});
    }
}

// A navigation key, a choice by pointer or a program's change of the
// selection or of the interval starts a new prefix, even when it leaves
// the same item selected: "c" then "h" is then Haiti, not Chad.
TEST_F(Utf8Typing, TypeAheadStartsAgainAfterOtherChanges) {
    Widget w = Recorded({{XmNtypeAheadInterval, 600000}, {XmNstaticList, True}});
    AddItems(w, kCountries);
    ShowAndFocus(w);
    struct Case {
        const char *what;
        std::function<void()> between;
        int selected;
    } cases[] = {
        {"nothing", [] {}, 2},
        {"Up on the first item", [&] { PressKey(XK_Up); }, 9},
        {"the program selects the same item", [&] { VokComboBoxSelectPos(w, 1, False); }, 9},
        {"the program sets the interval anew",
         [&] { XtVaSetValues(w, XmNtypeAheadInterval, 500000, nullptr); }, 9},
        {"the list selects the same item itself", [&] { XmListSelectPos(List(w), 1, False); }, 2},
        {"the list selects another item itself", [&] { XmListSelectPos(List(w), 8, False); }, 9},
        {"a click on the first item",
         [&] {
             Click(List(w), 20, 8);
             ASSERT_TRUE(XmProcessTraversal(Text(w), XmTRAVERSE_CURRENT));
             Pump();
         },
         9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start(w, 0);
        Type("c");
        ASSERT_EQ(Now(w), std::vector<int>{1});
        c.between();
        Pump();
        Type("h");
        EXPECT_EQ(Now(w), std::vector<int>{c.selected});
        PressKey(XK_Up);
    }
}

// The application selecting in its callbacks of a jump, even the item the
// jump selected, starts a new prefix too; selecting nothing keeps it.
TEST_F(Utf8Typing, TypeAheadStartsAgainAfterTheApplicationsSelection) {
    struct Case {
        const char *list;
        bool reselect;
        int selected; // after "c" then "h"
    } cases[] = {
        {XmNvalueChangedCallback, false, 2},
        {XmNvalueChangedCallback, true, 9},
        {XmNselectionCallback, false, 2},
        {XmNselectionCallback, true, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.list) + (c.reselect ? ", reselecting" : ""));
        Widget w = Recorded({{XmNtypeAheadInterval, 600000}});
        AddItems(w, kCountries);
        ShowAndFocus(w);
        Start(w, 0);
        // Once: the selection's own value change would call again.
        static bool reselect;
        reselect = c.reselect;
        XtCallbackProc again = [](Widget combo, XtPointer, XtPointer) {
            if (!reselect)
                return;
            reselect = false;
            VokComboBoxSelectPos(combo, VokComboBoxGetSelectedPos(combo), False);
        };
        XtAddCallback(w, const_cast<String>(c.list), again, nullptr);
        Type("c");
        ASSERT_EQ(Now(w), std::vector<int>{1});
        Type("h");
        EXPECT_EQ(Now(w), std::vector<int>{c.selected});
        XtDestroyWidget(w);
        Pump();
    }
}

// The resource: 0 by default, settable at creation, by XtSetValues and
// from resource files.
TEST_F(Utf8Typing, TypeAheadIntervalResource) {
    Widget plain = Recorded({}, "plain");
    EXPECT_EQ(Get(plain, XmNtypeAheadInterval), 0);
    Widget made = Recorded({{XmNtypeAheadInterval, 250}}, "made");
    EXPECT_EQ(Get(made, XmNtypeAheadInterval), 250);
    XtVaSetValues(made, XmNtypeAheadInterval, 900, nullptr);
    EXPECT_EQ(Get(made, XmNtypeAheadInterval), 900);
    session().PutResource("*fromfile.typeAheadInterval: 800");
    Widget from_file = Recorded({}, "fromfile");
    EXPECT_EQ(Get(from_file, XmNtypeAheadInterval), 800);
    session().PutResource("*byclass.TypeAheadInterval: 700");
    Widget by_class = Recorded({}, "byclass");
    EXPECT_EQ(Get(by_class, XmNtypeAheadInterval), 700);
}

// --- The kept texts ------------------------------------------------------------

// The searches read the texts the value-changed match keeps; they answer
// for the list as it is after the application edited it directly, and for
// one string at many positions, also beyond the references Motif shares.
TEST_F(Utf8Typing, SearchesFollowDirectListEdits) {
    Widget w = Recorded({{XmNtypeAheadInterval, 600000}});
    AddItems(w, {"Birne", "Äpfel", "Zitrone"});
    Widget list = List(w);
    ShowAndFocus(w);
    Start(w, 1);
    Type("ä");
    ASSERT_EQ(Now(w), std::vector<int>{2});
    // New strings replaced behind the combo box's back, the count kept, and
    // the next key at once: the new texts count, the old ones never.
    XmString replacement[] = {XmStringCreateLocalized(const_cast<char *>("ähnlich"))};
    WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, replacement, 1, 3); });
    XmStringFree(replacement[0]);
    Type("ä");
    EXPECT_EQ(Now(w), std::vector<int>{3});
    replacement[0] = XmStringCreateLocalized(const_cast<char *>("Banane"));
    WithMotifReplaceLosses(list, [&] { XmListReplaceItemsPos(list, replacement, 1, 2); });
    XmStringFree(replacement[0]);
    Type("ä");
    EXPECT_EQ(Now(w), std::vector<int>{3}) << "Äpfel is gone";
    // An item added: a prefix found in it.
    XmString added = XmStringCreateLocalized(const_cast<char *>("Ähre"));
    XmListAddItemUnselected(list, added, 0);
    XmStringFree(added);
    PressKey(XK_Up); // to Banane, and a new prefix
    Type("äh");
    EXPECT_EQ(Now(w), std::vector<int>{3});
    Type("r");
    EXPECT_EQ(Now(w), std::vector<int>{4});
    // One string at many positions: the letters find them (the text field
    // then shows their text, and the list selects the first item of it).
    XmString same = XmStringCreateLocalized(const_cast<char *>("Éclair"));
    for (int i = 0; i < 150; ++i)
        XmListAddItemUnselected(list, same, 0);
    XmStringFree(same);
    XmString last = XmStringCreateLocalized(const_cast<char *>("Ende"));
    XmListAddItemUnselected(list, last, 0);
    XmStringFree(last);
    PressKey(XK_Up);
    Start(w, 1);
    Type("é");
    EXPECT_EQ(Now(w), std::vector<int>{5});
    PressKey(XK_Up);
    Type("e");
    EXPECT_EQ(Now(w), std::vector<int>{155});
    PressKey(XK_Up);
    Start(w, 155);
    Type("én");
    EXPECT_EQ(Now(w), std::vector<int>{5}) << "\"én\": no item; the first letter's jump stays";
}

// Items without text in the default character set and empty ones are
// passed over; a character of the locale never matches a byte.
TEST_F(Utf8Typing, ItemsWithoutTextArePassedOver) {
    Widget w = Recorded({{XmNtypeAheadInterval, 600000}});
    AddItems(w, {"Birne", ""});
    AddForeignItem(w, "Äpfel");
    AddItems(w, {"ähnlich"});
    ShowAndFocus(w);
    Start(w, 1);
    Type("ä");
    EXPECT_EQ(Now(w), std::vector<int>{4});
    EXPECT_EQ(TextOf(w), "ähnlich");
}

} // namespace
