// Vok combo box: the children's resources written for the combo box in the
// resource database, fetched at creation.
//
// Xt's own fetch stores such entries in the combo box's dummy word, and the
// children, which have names of their own, never see them.  So once the
// children exist, twenty-four of their resources are looked up as resources
// of the combo box itself, converted, and set on the combo box, whose
// set-values method passes each on to the child that owns it.

// The toolkit's resource names as string literals, so that the table below
// can be a constant expression.
#define XMSTRINGDEFINES
#define XTSTRINGDEFINES

#include "ComboBoxI.h"

#include <Xm/Label.h>
#include <X11/Shell.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok {
namespace {

// How a row is fetched and set.
constexpr int FETCH_INT = 0;
constexpr int FETCH_SHORT = 1;
constexpr int FETCH_LABEL_TYPE = 2;
constexpr int FETCH_DIMENSION = 3;
constexpr int FETCH_XMSTRING = 4;
constexpr int FETCH_BITMAP = 5;
constexpr int FETCH_FONT_LIST = 6;
constexpr int FETCH_KEYSYM = 7;
constexpr int FETCH_STRING = 8;
constexpr int FETCH_XMSTRING_TABLE = 9;
constexpr int FETCH_ITEM_COUNT = 10;

struct ResourceMirrorRec {
    const char *name;      // looked up as the combo box's, and set on it
    const char *res_class; // class of the lookup
    int kind;              // FETCH_...
};

constexpr ResourceMirrorRec ResourceMirror[] = {
    {XmNblinkRate, XmCBlinkRate, FETCH_INT},
    {XmNcolumns, XmCColumns, FETCH_SHORT},
    {XmNmaxLength, XmCMaxLength, FETCH_INT},
    {XmNmarginHeight, XmCMarginHeight, FETCH_DIMENSION},
    {XmNmarginWidth, XmCMarginWidth, FETCH_DIMENSION},
    {XmNselectThreshold, XmCSelectThreshold, FETCH_INT},
    {XmNlistMarginHeight, XmCListMarginHeight, FETCH_DIMENSION},
    {XmNlistMarginWidth, XmCListMarginWidth, FETCH_DIMENSION},
    {XmNlistSpacing, XmCListSpacing, FETCH_DIMENSION},
    {XmNitems, XmCItems, FETCH_XMSTRING_TABLE},
    {XmNitemCount, XmCItemCount, FETCH_ITEM_COUNT},
    {XmNmnemonic, XmCMnemonic, FETCH_KEYSYM},
    {XmNmnemonicCharSet, XmCMnemonicCharSet, FETCH_STRING},
    {XmNlabelString, XmCLabelString, FETCH_XMSTRING},
    {"labelMarginBottom", "LabelMarginBottom", FETCH_DIMENSION},
    {"labelMarginHeight", "LabelMarginHeight", FETCH_DIMENSION},
    {"labelMarginLeft", "LabelMarginLeft", FETCH_DIMENSION},
    {"labelMarginRight", "LabelMarginRight", FETCH_DIMENSION},
    {"labelMarginTop", "LabelMarginTop", FETCH_DIMENSION},
    {"labelMarginWidth", "LabelMarginWidth", FETCH_DIMENSION},
    {XmNlabelPixmap, XmCLabelPixmap, FETCH_BITMAP},
    {XmNlabelInsensitivePixmap, XmCLabelInsensitivePixmap, FETCH_BITMAP},
    {XmNlabelType, XmCLabelType, FETCH_LABEL_TYPE},
    {XmNlabelFontList, XmCLabelFontList, FETCH_FONT_LIST},
};
static_assert(std::size(ResourceMirror) == 24);

// The rows' names and classes as quarks, made once.
struct RowQuark {
    XrmQuark name, res_class;
};
const std::array<RowQuark, std::size(ResourceMirror)> &RowQuarks() {
    static const auto quarks = [] {
        std::array<RowQuark, std::size(ResourceMirror)> q{};
        for (std::size_t i = 0; i < q.size(); ++i)
            q[i] = {XrmPermStringToQuark(ResourceMirror[i].name),
                    XrmPermStringToQuark(ResourceMirror[i].res_class)};
        return q;
    }();
    return quarks;
}

String Name(const char *name) { return const_cast<String>(name); }

// The dotted resource name and class of w, from the root of its tree down:
// "app.form.combo" and "App.XmForm.VokComboBox".  Both grow as needed.
void MakeNameAndClass(Widget w, std::string &name, std::string &res_class) {
    if (XtParent(w))
        MakeNameAndClass(XtParent(w), name, res_class);
    if (XtIsSubclass(w, applicationShellWidgetClass)) {
        String app_name = nullptr, app_class = nullptr;
        XtGetApplicationNameAndClass(XtDisplayOfObject(w), &app_name, &app_class);
        name = app_name ? app_name : "";
        res_class = app_class ? app_class : "";
    } else {
        name += '.';
        name += XrmQuarkToString(w->core.xrm_name);
        res_class += '.';
        res_class += XtClass(w)->core_class.class_name;
    }
}

// A dotted path as a list of quarks, sized to the path: the string lookup of
// Xlib parses into lists of a fixed depth.  Xlib ends a component at every
// '*' as well as at every '.', and widget names may hold either.
std::vector<XrmQuark> QuarkList(const std::string &path) {
    const auto separators =
        std::count_if(path.begin(), path.end(), [](char c) { return c == '.' || c == '*'; });
    std::vector<XrmQuark> quarks(separators + 2, NULLQUARK);
    XrmStringToQuarkList(path.c_str(), quarks.data());
    return quarks;
}

// The levels of the database that can hold a resource of w, found once
// for all the rows (the search Xt's own fetch makes): each row's look-up
// then reads only those, and none converts the path again.  Valid while
// the database is unchanged.
class Lookup {
public:
    explicit Lookup(Widget w) {
        std::string name, res_class;
        MakeNameAndClass(w, name, res_class);
        const std::vector<XrmQuark> names = QuarkList(name), classes = QuarkList(res_class);
        XrmDatabase db = XtDatabase(XtDisplayOfObject(w));
        levels_.resize(64);
        // False: too many levels for the list.
        while (!XrmQGetSearchList(db, const_cast<XrmQuark *>(names.data()),
                                  const_cast<XrmQuark *>(classes.data()), levels_.data(),
                                  static_cast<int>(levels_.size())))
            levels_.resize(levels_.size() * 2);
    }

    // Looks up one resource of w: its path plus exactly one component.
    Boolean Get(XrmQuark resource_name, XrmQuark resource_class, XrmValue *value,
                String *type) const {
        XrmRepresentation representation = NULLQUARK;
        if (!XrmQGetSearchResource(const_cast<XrmHashTable *>(levels_.data()), resource_name,
                                   resource_class, &representation, value))
            return False;
        *type = XrmQuarkToString(representation);
        return True;
    }

private:
    std::vector<XrmHashTable> levels_;
};

// The database value as text, when it is a String, within its size.
std::optional<std::string_view> DatabaseString(String type, const XrmValue &value) {
    if (type == nullptr || std::strcmp(type, XtRString) != 0 || value.addr == nullptr)
        return std::nullopt;
    const char *text = value.addr;
    return std::string_view(text, strnlen(text, value.size));
}

// The converting fetchers: the toolkit's converter from the database's type,
// into the real size of the result.  A rejected value is reported by the
// converter and leaves the result alone.
template <typename T>
Boolean FetchConverted(Widget w, const Lookup &lookup, XrmQuark resource_name,
                       XrmQuark resource_class, const char *to_type, T *result) {
    XrmValue from{};
    String type = nullptr;
    if (!lookup.Get(resource_name, resource_class, &from, &type))
        return False;
    T converted{};
    XrmValue to{sizeof(T), reinterpret_cast<XPointer>(&converted)};
    if (!XtConvertAndStore(w, type, &from, to_type, &to))
        return False;
    *result = converted;
    return True;
}

Boolean FetchIntResource(Widget w, const Lookup &lookup, XrmQuark resource_name,
                         XrmQuark resource_class, int *result) {
    return FetchConverted(w, lookup, resource_name, resource_class, XtRInt, result);
}

Boolean FetchShortResource(Widget w, const Lookup &lookup, XrmQuark resource_name,
                           XrmQuark resource_class, short *result) {
    return FetchConverted(w, lookup, resource_name, resource_class, XtRShort, result);
}

Boolean FetchDimensionResource(Widget w, const Lookup &lookup, XrmQuark resource_name,
                               XrmQuark resource_class, Dimension *result) {
    return FetchConverted(w, lookup, resource_name, resource_class, XtRDimension, result);
}

Boolean FetchKeySymResource(Widget w, const Lookup &lookup, XrmQuark resource_name,
                            XrmQuark resource_class, KeySym *result) {
    return FetchConverted(w, lookup, resource_name, resource_class, XmRKeySym, result);
}

Boolean FetchXmFontListResource(Widget w, const Lookup &lookup, XrmQuark resource_name,
                                XrmQuark resource_class, XmFontList *result) {
    return FetchConverted(w, lookup, resource_name, resource_class, XmRFontList, result);
}

// The database names a bitmap file; the result is a pixmap of depth 1 that
// the toolkit's conversion cache owns and may share.
Boolean FetchPixmapResource(Widget w, const Lookup &lookup, XrmQuark resource_name,
                            XrmQuark resource_class, Pixmap *result) {
    return FetchConverted(w, lookup, resource_name, resource_class, XtRBitmap, result);
}

// "XmPIXMAP" in any case is XmPIXMAP; anything else XmSTRING.
Boolean FetchLabelTypeResource(const Lookup &lookup, XrmQuark resource_name,
                               XrmQuark resource_class, unsigned char *result) {
    XrmValue value{};
    String type = nullptr;
    if (!lookup.Get(resource_name, resource_class, &value, &type))
        return False;
    std::optional<std::string_view> text = DatabaseString(type, value);
    if (!text)
        return False;
    constexpr std::string_view pixmap = "XmPIXMAP";
    bool is_pixmap = text->size() == pixmap.size() &&
                     std::equal(text->begin(), text->end(), pixmap.begin(), [](char a, char b) {
                         return std::tolower(static_cast<unsigned char>(a)) ==
                                std::tolower(static_cast<unsigned char>(b));
                     });
    *result = is_pixmap ? XmPIXMAP : XmSTRING;
    return True;
}

// The database's own string, not a copy; only a terminated one.
Boolean FetchStringResource(const Lookup &lookup, XrmQuark resource_name, XrmQuark resource_class,
                            String *result) {
    XrmValue value{};
    String type = nullptr;
    if (!lookup.Get(resource_name, resource_class, &value, &type))
        return False;
    std::optional<std::string_view> text = DatabaseString(type, value);
    if (!text || text->size() == value.size)
        return False;
    *result = value.addr;
    return True;
}

// A new compound string from the value taken as compound text; the caller
// frees it.
Boolean FetchXmStringResource(const Lookup &lookup, XrmQuark resource_name, XrmQuark resource_class,
                              XmString *result) {
    XrmValue value{};
    String type = nullptr;
    if (!lookup.Get(resource_name, resource_class, &value, &type))
        return False;
    std::optional<std::string_view> text = DatabaseString(type, value);
    if (!text)
        return False;
    std::string copy(*text);
    *result = XmCvtCTToXmString(copy.data());
    return True;
}

// The items: commas separate them, nothing escapes a comma, blanks stay, an
// empty item is an empty compound string.  The caller frees the table (from
// XtMalloc) and its strings.
Boolean FetchXmStringTableResource(const Lookup &lookup, XrmQuark resource_name,
                                   XrmQuark resource_class, XmStringTable *table, int *count) {
    XrmValue value{};
    String type = nullptr;
    if (!lookup.Get(resource_name, resource_class, &value, &type))
        return False;
    std::optional<std::string_view> text = DatabaseString(type, value);
    if (!text || text->empty())
        return False;
    std::string copy(*text);
    int items = 1 + static_cast<int>(std::count(copy.begin(), copy.end(), ','));
    auto *strings = reinterpret_cast<XmStringTable>(XtMalloc(sizeof(XmString) * items));
    size_t start = 0;
    for (int i = 0; i < items; ++i) {
        size_t end = copy.find(',', start);
        if (end == std::string::npos)
            end = copy.size();
        copy[end] = '\0'; // at the size, the string's own terminator
        strings[i] = XmStringCreateSimple(&copy[start]);
        start = end + 1;
    }
    *table = strings;
    *count = items;
    return True;
}

// Owns a compound string that a fetcher made, until the child has its copy.
struct OwnedXmString {
    XmString s = nullptr;
    ~OwnedXmString() {
        if (s)
            XmStringFree(s);
    }
};

// Owns an item table that a fetcher made, until the list has its copy.
struct OwnedItems {
    XmStringTable table = nullptr;
    int count = 0;
    ~OwnedItems() {
        if (!table)
            return;
        for (int i = 0; i < count; ++i)
            XmStringFree(table[i]);
        XtFree(reinterpret_cast<char *>(table));
    }
};

// Sets a value of the database on the combo box, which passes it on to its
// child, unless the child holds it already: an entry that reached the child
// under the child's own name too ("*blinkRate") needs no forwarding, and a
// set-values call through the combo box costs more than reading the value.
// T is the resource's own type, as the combo box's resource list sizes it;
// arg the value as an argument list passes it.
template <typename T, typename Value>
void SetUnlessHeld(Widget w, const char *name, T value, Value arg) {
    T held{};
    XtVaGetValues(w, Name(name), &held, nullptr);
    if (held != value)
        XtVaSetValues(w, Name(name), arg, nullptr);
}

} // namespace

void InitMirrorResources(VokComboBoxWidget cbw) {
    Widget w = reinterpret_cast<Widget>(cbw);
    VokComboBoxPart &cb = cbw->combobox;
    const Lookup lookup(w);
    const auto &quarks = RowQuarks();
    for (std::size_t i = 0; i < std::size(ResourceMirror); ++i) {
        const ResourceMirrorRec &row = ResourceMirror[i];
        const RowQuark &q = quarks[i];
        const char *n = row.name;
        switch (row.kind) {
        case FETCH_INT: {
            int value = 0;
            if (FetchIntResource(w, lookup, q.name, q.res_class, &value))
                SetUnlessHeld(w, n, value, value);
            break;
        }
        case FETCH_SHORT: {
            short value = 0;
            if (FetchShortResource(w, lookup, q.name, q.res_class, &value))
                SetUnlessHeld(w, n, value, static_cast<int>(value));
            break;
        }
        case FETCH_LABEL_TYPE: {
            unsigned char value = XmSTRING;
            if (FetchLabelTypeResource(lookup, q.name, q.res_class, &value))
                SetUnlessHeld(w, n, value, static_cast<unsigned>(value));
            break;
        }
        case FETCH_DIMENSION: {
            Dimension value = 0;
            if (FetchDimensionResource(w, lookup, q.name, q.res_class, &value))
                SetUnlessHeld(w, n, value, static_cast<unsigned>(value));
            break;
        }
        case FETCH_XMSTRING: {
            OwnedXmString value;
            if (FetchXmStringResource(lookup, q.name, q.res_class, &value.s) && value.s)
                XtVaSetValues(w, Name(n), value.s, nullptr);
            break;
        }
        case FETCH_BITMAP: {
            Pixmap value = None;
            if (FetchPixmapResource(w, lookup, q.name, q.res_class, &value)) {
                XtVaSetValues(w, Name(n), value, nullptr);
                if (std::strcmp(n, XmNlabelPixmap) == 0)
                    cb.convert_label_pixmap = True;
                else
                    cb.convert_insensitive_pixmap = True;
            }
            break;
        }
        case FETCH_FONT_LIST: {
            XmFontList value = nullptr;
            if (FetchXmFontListResource(w, lookup, q.name, q.res_class, &value))
                XtVaSetValues(w, Name(n), value, nullptr);
            break;
        }
        case FETCH_KEYSYM: {
            KeySym value = NoSymbol;
            if (FetchKeySymResource(w, lookup, q.name, q.res_class, &value))
                SetUnlessHeld(w, n, value, value);
            break;
        }
        case FETCH_STRING: {
            String value = nullptr;
            if (FetchStringResource(lookup, q.name, q.res_class, &value))
                XtVaSetValues(w, Name(n), value, nullptr);
            break;
        }
        case FETCH_XMSTRING_TABLE: {
            // The items carry their own count: set-values forwards them only so.
            OwnedItems items;
            if (FetchXmStringTableResource(lookup, q.name, q.res_class, &items.table, &items.count))
                XtVaSetValues(w, XmNitems, items.table, XmNitemCount, items.count, nullptr);
            break;
        }
        case FETCH_ITEM_COUNT: {
            int value = 0;
            if (FetchIntResource(w, lookup, q.name, q.res_class, &value) && value != 0)
                XtVaSetValues(w, Name(n), value, nullptr);
            break;
        }
        default:
            break;
        }
    }
}

void KeepApplicationPixmaps(VokComboBoxWidget w, ArgList args, Cardinal num_args) {
    VokComboBoxPart &cb = w->combobox;
    for (Cardinal i = 0; i < num_args; ++i) {
        if (args[i].name == nullptr)
            continue;
        if (std::strcmp(args[i].name, XmNlabelPixmap) == 0)
            cb.convert_label_pixmap = False;
        else if (std::strcmp(args[i].name, XmNlabelInsensitivePixmap) == 0)
            cb.convert_insensitive_pixmap = False;
    }
}

Pixmap BitmapToPixmap(VokComboBoxWidget w, String resource, GC gc) {
    Widget label = w->combobox.label_ctrl;
    Pixmap bitmap = None;
    XtVaGetValues(label, resource, &bitmap, nullptr);
    if (bitmap == None || bitmap == XmUNSPECIFIED_PIXMAP)
        return None;

    Display *dpy = XtDisplay(label);
    Window root = None;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy, bitmap, &root, &x, &y, &width, &height, &border, &depth))
        return None;

    Pixmap pixmap = XCreatePixmap(dpy, RootWindowOfScreen(XtScreen(reinterpret_cast<Widget>(w))),
                                  width, height, label->core.depth);
    // Set bits take the GC's foreground, clear bits its background.
    XCopyPlane(dpy, bitmap, pixmap, gc, 0, 0, width, height, 0, 0, 1);
    XtVaSetValues(label, resource, pixmap, nullptr);
    // The bitmap stays: it belongs to the toolkit's conversion cache, which
    // may hand the same one to other widgets or to the other resource.
    return pixmap;
}

} // namespace vok
