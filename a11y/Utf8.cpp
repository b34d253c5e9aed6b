// libVokA11y: the program's texts, in the encoding of its locale, as the
// UTF-8 that D-Bus carries; offsets in characters.

#include "Bridge.h"

#include <Xm/Xm.h>

#include <cstring>
#include <cwchar>

namespace vok::a11y {

namespace {

// Converts text between the locale's multibyte encoding, UTF-8 and code points, and maps character
// offsets to byte offsets. Toolkit text goes through LocaleToUtf8, which copies ASCII directly and
// hands the rest to mbrtowc, so the process must have set its locale first. LocaleToUtf8 and
// Encode write other characters through Append, which puts U+FFFD for zero, surrogates and values
// past U+10FFFF. Decode reads through Utf8Length. Nothing is kept between calls.
void Append(std::string &out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0)
        c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC is split into 2, 0x02 and 0x2C and comes out as E2 82 AC.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at s, 0 when it is not one.
std::size_t Utf8Length(const unsigned char *s, std::size_t left, char32_t *out) {
    // The first byte is read before left is looked at, so left must be at least 1, as Decode's
    // loop ensures.
    unsigned char c = s[0];
    std::size_t n;
    char32_t v;
    if (c < 0x80) {
        *out = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        v = c & 0x07;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (s[i] & 0x3F);
    }
    // Overlong forms are refused: E0 80 80 would give 0, below 0x800. F4 90 80 80 gives 0x110000,
    // past the last code point.
    if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
        (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *out = v;
    return n;
}

} // namespace

std::string LocaleToUtf8(const char *text, std::size_t length) {
    std::string out;
    if (!text)
        return out;
    out.reserve(length);
    std::mbstate_t state{};
    std::size_t i = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) { // every locale the toolkit supports is ASCII below 0x80
            out += char(c == 0 ? ' ' : c);
            ++i;
            state = std::mbstate_t{};
            continue;
        }
        wchar_t wc = 0;
        std::size_t n = std::mbrtowc(&wc, text + i, length - i, &state);
        // Minus one is an invalid sequence, minus two one cut off by the end. Just one byte is
        // used up, so a lone E9 becomes C3 A9 and the next byte gets its own try.
        if (n == std::size_t(-1) || n == std::size_t(-2) || n == 0) {
            // Not a character of the locale: the byte as Latin-1.
            Append(out, c);
            ++i;
            state = std::mbstate_t{};
            continue;
        }
        Append(out, char32_t(wc));
        i += n;
    }
    return out;
}

std::string LocaleToUtf8(const char *text) {
    return text ? LocaleToUtf8(text, std::strlen(text)) : std::string();
}

std::string XmStringToUtf8(XmString s) {
    if (!s)
        return {};
    char *text = static_cast<char *>(
        XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string out = LocaleToUtf8(text);
    XtFree(text);
    return out;
}

std::u32string Decode(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        std::size_t n = Utf8Length(s + i, utf8.size() - i, &c);
        // A bad byte gives one U+FFFD and is stepped over alone: E2 82 41 decodes to two of them
        // and an A.
        if (n == 0) {
            c = 0xFFFD;
            n = 1;
        }
        out += c;
        i += n;
    }
    return out;
}

std::string Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        Append(out, c);
    return out;
}

std::string Decimal(std::uint64_t n) {
    char digits[24];
    std::size_t i = sizeof digits;
    // Digits are filled in from the end; the test comes last so that 0 still gives one digit. The
    // largest value has 20 digits.
    do {
        digits[--i] = char('0' + n % 10);
        n /= 10;
    } while (n);
    return std::string(digits + i, sizeof digits - i);
}

std::size_t CharCount(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// An index at or past the character count gives the size in bytes, so an end offset maps too. In
// C3 A9 61, index 1 gives 2.
std::size_t ByteOffset(std::string_view utf8, std::size_t index) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (chars == index)
                return i;
            ++chars;
        }
    }
    return utf8.size();
}

} // namespace vok::a11y
