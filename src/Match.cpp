// Vok combo box: the value-changed match, the first list item whose text
// equals the text field's, found without converting every item's text on
// every keystroke; the same texts, by position, with their first characters
// (case-folded)
// for the first-letter search and the type-ahead; and the item texts that
// sorted insertion compares, kept between insertions.
//
// Each list keeps a match cache: the list's item table as it was seen, one
// reference (XmStringCopy) of our own on each of those item strings, and
// the first position of every item text.  The application may edit the
// list directly at any time (add, delete, replace items, set XmNitems), so
// an answer of the cache is trusted only when the list's current table
// holds as many strings as when the cache was built, and exactly the same
// string pointers at every position the answer rests on: up to the
// position found, or all of them for "no item has this text".  Our
// references make that comparison exact: a string we hold a reference on
// cannot have been freed, so no new string can have been given its
// address, and compound strings never change once made, so the same
// pointer still has the same text.  Motif shares a string on XmStringCopy only up to a
// limit of references; a string it would not share cannot be held, and a
// list with such an item is always answered by the plain scan.

#include "ComboBoxI.h"

#include <Xm/List.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vok {

namespace {

// A position of a type of this unit alone: the table below is then
// instantiated for it only here, and none of its code is exported from the
// library.
struct Position {
    int value; // 1-based
};

// The kept table as the check reads it, in half the memory: the low half
// of every pointer, and for each block of positions the high half all its
// pointers share.  At every keystroke the check reads the list's whole table
// and this one (some 1.2 MB at 100 000 items instead of 1.6 MB with a plain
// copy), and the time it takes is the time to read them.  A block whose
// pointers do not share a high half is compared with the plain copy.
class PackedTable {
public:
    void Assign(const std::vector<XmString> &items) {
        const std::size_t n = items.size();
        low_.resize(n);
        high_.assign((n + kBlock - 1) / kBlock, 0);
        for (std::size_t b = 0; b < high_.size(); ++b) {
            const std::size_t begin = b * kBlock, end = std::min(n, begin + kBlock);
            const std::uint64_t high = Bits(items[begin]) & kHighMask;
            for (std::size_t i = begin; i < end; ++i) {
                low_[i] = static_cast<std::uint32_t>(Bits(items[i]));
                if ((Bits(items[i]) & kHighMask) != high)
                    high_[b] = kMixed;
            }
            if (high_[b] != kMixed)
                high_[b] = high;
        }
    }

    void Clear() noexcept {
        low_.clear();
        high_.clear();
    }

    // True when the list's first n pointers are the kept ones; full is the
    // plain copy, of at least n pointers.
    bool Equals(const XmString *items, const XmString *full, std::size_t n) const {
        for (std::size_t begin = 0; begin < n; begin += kBlock) {
            const std::size_t length = std::min(n - begin, kBlock);
            const std::uint64_t high = high_[begin / kBlock];
            const bool same = high == kMixed
                                  ? std::memcmp(items + begin, full + begin,
                                                length * sizeof(XmString)) == 0
                                  : EqualLow(items + begin, low_.data() + begin, high, length);
            if (!same)
                return false;
        }
        return true;
    }

private:
    static_assert(sizeof(XmString) == sizeof(std::uint64_t) ||
                      sizeof(XmString) == sizeof(std::uint32_t),
                  "pointers of 32 or 64 bits");
    static constexpr std::size_t kBlock = 1024;
    static constexpr std::uint64_t kHighMask = ~std::uint64_t{0xffffffff};
    static constexpr std::uint64_t kMixed = 1; // no high half has its low bits set

    static std::uint64_t Bits(XmString s) { return reinterpret_cast<std::uintptr_t>(s); }

    static bool EqualLow(const XmString *items, const std::uint32_t *low, std::uint64_t high,
                         std::size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
        static const bool avx2 = [] {
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") != 0;
        }();
        if (avx2)
            return EqualLowAvx2(items, low, high, n);
#endif
        std::uint64_t diff = 0;
        for (std::size_t i = 0; i < n; ++i)
            diff |= Bits(items[i]) ^ (high | low[i]);
        return diff == 0;
    }

#if defined(__x86_64__) && defined(__GNUC__)
    __attribute__((target("avx2"))) static bool
    EqualLowAvx2(const XmString *items, const std::uint32_t *low, std::uint64_t high,
                 std::size_t n) {
        const __m256i high4 = _mm256_set1_epi64x(static_cast<long long>(high));
        __m256i diff = _mm256_setzero_si256();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m256i want = _mm256_or_si256(
                _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i *>(low + i))),
                high4);
            const __m256i got = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(items + i));
            diff = _mm256_or_si256(diff, _mm256_xor_si256(want, got));
        }
        bool same = _mm256_testz_si256(diff, diff) != 0;
        for (; i < n; ++i)
            same = same && Bits(items[i]) == (high | low[i]);
        return same;
    }
#endif

    std::vector<std::uint32_t> low_;  // by position
    std::vector<std::uint64_t> high_; // by block: the shared high half, or kMixed
};

class MatchCache {
public:
    MatchCache() = default;
    MatchCache(const MatchCache &) = delete;
    MatchCache &operator=(const MatchCache &) = delete;
    ~MatchCache() { Clear(); }

    // True when the list's table, of count strings as when the cache was
    // built, holds at its first `prefix` positions the very strings the
    // cache was built from.
    bool Holds(XmStringTable items, int count, int prefix) const {
        if (!Sized(count) || prefix < 0 || prefix > count)
            return false;
        const auto n = static_cast<std::size_t>(prefix);
        return n == 0 || packed_.Equals(items, items_.data(), n);
    }

    // Rebuilds from the list's table; false (and an empty cache) when one of
    // the strings could not be held.
    bool Build(XmStringTable items, int count) {
        Clear();
        const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
        items_.assign(items, items + n);
        held_.reserve(n);
        first_.reserve(n);
        texts_.reserve(n);
        std::unordered_set<XmString> held_set; // filled only when Motif refuses to share
        for (std::size_t i = 0; i < n; ++i) {
            XmString item = items[i];
            if (item != nullptr && !Hold(item, i, held_set)) {
                Clear();
                return false;
            }
            // The first of equal texts wins; items without text never match.
            // Equal texts share the map's one copy, which every position
            // points at.
            const std::string *kept = nullptr;
            if (XtPtr<char> text = ItemText(item))
                kept = &first_.insert({std::string(text.get()), Position{static_cast<int>(i) + 1}})
                            .first->first;
            texts_.push_back(kept);
        }
        packed_.Assign(items_);
        valid_ = true;
        return true;
    }

    int Find(const char *text) const {
        auto found = first_.find(std::string(text));
        return found == first_.end() ? 0 : found->second.value;
    }

    // True when built from a table of count strings, which may since have
    // changed position by position.
    bool Sized(int count) const {
        return valid_ && count >= 0 && static_cast<std::size_t>(count) == items_.size();
    }
    const std::vector<XmString> &Items() const { return items_; }
    const std::vector<const std::string *> &Texts() const { return texts_; }

    // The first character of every text, read in the current locale and
    // case-folded: again from the kept texts when the locale is not the one
    // they were read in.
    const std::vector<Char> &Firsts() {
        const char *locale = std::setlocale(LC_CTYPE, nullptr);
        const std::string current = locale ? locale : "";
        if (firsts_.size() != texts_.size() || firsts_locale_ != current) {
            firsts_.clear();
            firsts_.reserve(texts_.size());
            for (const std::string *text : texts_) {
                Char c{0, false}; // no text, or an empty one
                if (text && ReadChar(text->data(), text->size(), &c) != 0)
                    c = FoldCase(c);
                firsts_.push_back(c);
            }
            firsts_locale_ = current;
        }
        return firsts_;
    }

    void Clear() noexcept {
        for (XmString s : held_)
            XmStringFree(s);
        held_.clear();
        items_.clear();
        packed_.Clear();
        texts_.clear();
        firsts_.clear();
        first_.clear();
        valid_ = false;
    }

private:
    // Takes a reference on item, the list's string at index i.  A copy that
    // Motif does not share is a string of its own and holds nothing: then
    // item must already be held through an earlier position.
    bool Hold(XmString item, std::size_t i, std::unordered_set<XmString> &held_set) {
        XmString copy = XmStringCopy(item);
        if (copy == item) {
            held_.push_back(copy);
            return true;
        }
        if (copy != nullptr)
            XmStringFree(copy);
        if (held_set.empty())
            held_set.insert(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(i));
        return held_set.count(item) != 0;
    }

    bool valid_ = false;
    std::vector<XmString> items_;                // the list's table when built
    PackedTable packed_;                         // the same, as the check reads it
    std::vector<XmString> held_;                 // our references, freed with the cache
    std::unordered_map<std::string, Position> first_; // text -> first position
    std::vector<const std::string *> texts_;      // by position, into first_; null: no text
    std::vector<Char> firsts_;                    // first characters, folded, read lazily
    std::string firsts_locale_;                   // LC_CTYPE they were read in
};

} // namespace

// The texts of item strings, by string, for the comparisons of sorted
// insertion.  Each string is held by a reference of our own, so no other
// string can take its address while its text is kept; a string Motif would
// not share is converted at every use instead.  Strings the list no longer
// holds stay held until the cache has grown to twice the list and more, and
// is emptied.
//
// A search looks up a dozen strings or more of a large list, scattered over
// it, at every insertion: the table is one array, found into by the
// string's address and searched on from there (open addressing), each entry
// holding its text in place when short, so that a look-up mostly reads one
// piece of memory.  Entries are only added, and all dropped at once.
class SortTexts {
public:
    SortTexts() = default;
    SortTexts(const SortTexts &) = delete;
    SortTexts &operator=(const SortTexts &) = delete;
    ~SortTexts() { Clear(); }

    void Trim(int count) {
        const std::size_t limit = 2 * static_cast<std::size_t>(count > 0 ? count : 0) + 64;
        if (size_ > limit)
            Clear();
    }

    // The binary search of SortedPosByText.
    int SearchPos(const XmString *items, int count, XmString item) {
        if (slots_.empty())
            Grow();
        // A copy: a text converted during the search may move the slots.
        const std::string text = Text(item);
        int low = 0, high = count - 1, mid = 0, cmp = 0;
        do {
            mid = low + (high - low) / 2;
            // The item compared next is one of two, whichever way this
            // comparison goes: both their slots are fetched meanwhile.
            // (Written out here: GCC drops a prefetch made in a function
            // of its own, which it takes for one without effect.)
            if (low < mid)
                __builtin_prefetch(&slots_[Home(items[low + (mid - 1 - low) / 2])]);
            if (mid < high)
                __builtin_prefetch(&slots_[Home(items[mid + 1 + (high - mid - 1) / 2])]);
            cmp = std::strcmp(text.c_str(), Text(items[mid]));
            if (cmp == 0)
                break;
            // Each way half the time: no branch to guess.
            low = cmp > 0 ? mid + 1 : low;
            high = cmp < 0 ? mid - 1 : high;
        } while (low <= high);
        return cmp >= 0 ? mid + 2 : mid + 1;
    }

    void Clear() noexcept {
        for (Slot &slot : slots_)
            if (slot.item != nullptr)
                XmStringFree(slot.item);
        slots_.clear();
        mask_ = 0;
        size_ = 0;
    }

private:
    // The text of item, valid until the next call; the table has slots.
    const char *Text(XmString item) {
        if (item != nullptr) {
            for (std::size_t i = Home(item);; i = (i + 1) & mask_) {
                if (slots_[i].item == item)
                    return slots_[i].Text();
                if (slots_[i].item == nullptr)
                    break;
            }
        }
        return Convert(item);
    }

    // The text of an item not kept yet, converted, and kept when Motif
    // shares the string.
    [[gnu::noinline]] const char *Convert(XmString item) {
        if (item == nullptr)
            return "";
        XtPtr<char> text = ItemText(item);
        XmString copy = XmStringCopy(item);
        if (copy != item) {
            if (copy != nullptr)
                XmStringFree(copy);
            uncached_ = text ? text.get() : "";
            return uncached_.c_str();
        }
        try {
            if (4 * (size_ + 1) > 3 * slots_.size())
                Grow();
            Slot &slot = slots_[Free(item)];
            slot.Keep(std::move(text));
            slot.item = item;
            ++size_;
            return slot.Text();
        } catch (...) {
            XmStringFree(copy);
            throw;
        }
    }

    // A slot and its short text share a line of the processor's cache.
    struct alignas(32) Slot {
        XmString item = nullptr;  // held; null: a free slot
        XtPtr<char> long_text;    // a text too long to keep in place
        char short_text[16] = {}; // otherwise, with its NUL ("" for no text)

        void Keep(XtPtr<char> text) {
            const std::size_t length = text ? std::strlen(text.get()) : 0;
            if (length < sizeof short_text) {
                if (length > 0)
                    std::memcpy(short_text, text.get(), length + 1);
            } else {
                long_text = std::move(text);
            }
        }
        const char *Text() const { return long_text ? long_text.get() : short_text; }
    };
    static_assert(sizeof(Slot) == 32);

    // Where the search for item starts: its address (whose low bits
    // allocation keeps zero) spread over the table, whose size is a power
    // of two.
    std::size_t Home(XmString item) const {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
        const std::uint64_t spread = (bits >> 4) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(spread >> 32) & mask_;
    }

    // The first free slot from item's home on.
    std::size_t Free(XmString item) const {
        std::size_t i = Home(item);
        while (slots_[i].item != nullptr)
            i = (i + 1) & mask_;
        return i;
    }

    // Twice the slots (at least 64), every entry moved to its place in them.
    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (Slot &slot : old)
            if (slot.item != nullptr)
                slots_[Free(slot.item)] = std::move(slot);
    }

    std::vector<Slot> slots_; // none, or a power of two
    std::size_t mask_ = 0;    // their count less one
    std::size_t size_ = 0;    // slots in use
    std::string uncached_;    // the last text of a string that could not be held
};

namespace {

struct ListCaches {
    MatchCache match;
    SortTexts texts;
};

// The caches of each list, dropped when the list is destroyed.  The table
// and the last list asked for (below) are under the process lock; a list's
// own caches are used by its context alone, under its application lock.
std::unordered_map<Widget, std::unique_ptr<ListCaches>> &Caches() {
    static auto *caches = new std::unordered_map<Widget, std::unique_ptr<ListCaches>>;
    return *caches;
}

// The list last asked for, and its caches: a run of insertions or
// keystrokes asks for one list again and again.
Widget last_list = nullptr;
ListCaches *last_caches = nullptr;

void ListDestroyed(Widget list, XtPointer, XtPointer) {
    Guard("ListDestroyed", [&] {
        ProcessLock process;
        if (list == last_list) {
            last_list = nullptr;
            last_caches = nullptr;
        }
        Caches().erase(list);
    });
}

ListCaches &CachesOf(Widget list) {
    ProcessLock process;
    if (list == last_list && last_list != nullptr)
        return *last_caches;
    auto &caches = Caches();
    auto found = caches.find(list);
    ListCaches *cache = nullptr;
    if (found != caches.end()) {
        cache = found->second.get();
    } else {
        cache = caches.emplace(list, std::make_unique<ListCaches>()).first->second.get();
        XtAddCallback(list, XmNdestroyCallback, ListDestroyed, nullptr);
    }
    last_list = list;
    last_caches = cache;
    return *cache;
}

} // namespace

int PlainMatchPos(XmStringTable items, int count, const char *text) {
    for (int i = 0; text != nullptr && items != nullptr && i < count; ++i) {
        XtPtr<char> item = ItemText(items[i]);
        if (item && std::strcmp(item.get(), text) == 0)
            return i + 1;
    }
    return 0;
}

void SelectOnly(Widget w, Widget list, int pos) {
    int *selected = nullptr, count = 0;
    XtPtr<int> owned(XmListGetSelectedPos(list, &selected, &count) ? selected : nullptr);
    if (pos != 0 && owned && count == 1 && selected[0] == pos) {
        // Already the one selected item (the combo box's own transfers
        // select before they set the text): deselecting and selecting it
        // again would cost the list two passes over its items for nothing.
        // It is only brought into view and given the list's location
        // cursor, as a new selection would be.
        int top = 0, visible = 0;
        XtVaGetValues(list, XmNtopItemPosition, &top, XmNvisibleItemCount, &visible, nullptr);
        if (pos < top)
            XmListSetPos(list, pos);
        if (pos - top >= visible) // visible may be as large as an int
            XmListSetBottomPos(list, pos);
        if (XmListGetKbdItemPos(list) != pos)
            XmListSetKbdItemPos(list, pos);
        return;
    }
    XmListDeselectAllItems(list);
    if (pos == 0)
        return;
    SetSelectionPos(w, pos, False);
    // XmList can keep items marked selected that its selected positions no
    // longer name (an item added beside an equal selected one, then another
    // item deleted): XmListDeselectAllItems leaves them marked, and the
    // selection just made names them again.  Each goes by its position,
    // and the location cursor, which goes with it, comes back.  (Such a
    // mark on the item at pos itself SetSelectionPos takes off first, so
    // that multiple selection's toggle selects the item.)
    XtPtr<int> now(XmListGetSelectedPos(list, &selected, &count) ? selected : nullptr);
    std::vector<int> strays;
    for (int i = 0; now && i < count; ++i)
        if (selected[i] != pos)
            strays.push_back(selected[i]);
    if (strays.empty())
        return;
    for (int stray : strays)
        XmListDeselectPos(list, stray);
    XmListSetKbdItemPos(list, pos);
}

int FirstMatchPos(Widget list, XmStringTable items, int count, const char *text) {
    if (text == nullptr || items == nullptr || count <= 0)
        return 0;
    MatchCache &cache = CachesOf(list).match;
    // The first kept position of the text is still the list's first one
    // while the list holds the kept strings up to there: those before it
    // have other texts, the one there has this text, and what follows does
    // not matter.  The answer "none" needs every position.
    if (cache.Sized(count)) {
        const int pos = cache.Find(text);
        if (cache.Holds(items, count, pos == 0 ? count : pos))
            return pos;
    }
    if (!cache.Build(items, count))
        return PlainMatchPos(items, count, text);
    return cache.Find(text);
}

bool KeptItemTexts(Widget list, XmStringTable items, int count, ItemTexts *out) {
    if (items == nullptr || count <= 0)
        return false;
    MatchCache &cache = CachesOf(list).match;
    if (!cache.Sized(count) && !cache.Build(items, count))
        return false;
    out->items = &cache.Items();
    out->texts = &cache.Texts();
    out->firsts = &cache.Firsts();
    return true;
}

} // namespace vok

namespace vok {

int SortedPosByText(Widget list, XmStringTable items, int count, XmString item) {
    SortTexts &texts = CachesOf(list).texts;
    texts.Trim(count);
    return texts.SearchPos(items, count, item);
}

} // namespace vok
