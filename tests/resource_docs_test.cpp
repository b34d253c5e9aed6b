// The resources of the combo box and the Canvus, as their classes declare
// them (XtGetResourceList), against every place that names them by hand:
// the public header's resource names and its comment, the reference page's
// tables and descriptions, the overview doc/VokComboBox.md, the UIL include
// file and the resource fuzz target's name lists.  A resource added to a
// class and forgotten in one of them fails here, naming the file.
//
// A class's own resources are the rows of its own resource list.  The
// combo box's rows at its one dummy word are the children's resources that
// it offers as its own; a few more it forwards without a row (its
// reference page lists them with the others), and those must read back
// from the child that the page names.
#include "ComboTest.h"
#include "VokTest.h"

#include <Vok/Canvus.h>
#include <Vok/CanvusP.h>
#include <Vok/ComboBox.h>
#include <Vok/ComboBoxP.h>


#include <algorithm>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Names = std::set<std::string>;

std::string Source(const std::string &path) { return std::string(VOK_SOURCE_DIR) + "/" + path; }

std::string Read(const std::string &path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines from the first that contains `from` up to (not including) the
// next that contains `to` after it; none when `from` is not there.
std::vector<std::string> Section(const std::vector<std::string> &lines, const std::string &from,
                                 const std::string &to) {
    std::vector<std::string> out;
    auto begin = std::find_if(lines.begin(), lines.end(), [&](const std::string &line) {
        return line.find(from) != std::string::npos;
    });
    if (begin == lines.end())
        return out;
    for (auto it = begin + 1; it != lines.end() && it->find(to) == std::string::npos; ++it)
        out.push_back(*it);
    return out;
}

std::string Join(const Names &names) {
    std::string out;
    for (const auto &name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out.empty() ? "(none)" : out;
}

// Fails with what one side has and the other lacks.
void ExpectSame(const Names &declared, const Names &documented, const std::string &where) {
    Names missing, extra;
    std::set_difference(declared.begin(), declared.end(), documented.begin(), documented.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(documented.begin(), documented.end(), declared.begin(), declared.end(),
                        std::inserter(extra, extra.end()));
    EXPECT_TRUE(missing.empty()) << where << " lacks: " << Join(missing);
    EXPECT_TRUE(extra.empty()) << where << " has, though the class has no such resource: "
                               << Join(extra);
}

// One row of a class's resource list.
struct Row {
    std::string name, res_class, type;
};

struct Declared {
    std::map<std::string, Row> own;      // the class's own resources
    std::map<std::string, Row> children; // rows at the combo box's dummy word
};

// The class's own resource list, as its class record gives it: read before
// anything initializes the class, when XtGetResourceList returns that list
// alone (afterwards Xt has merged the superclasses' rows into it).  Rows
// at dummy_offset are the children's resources.
Declared DeclaredResources(WidgetClass cls, std::size_t dummy_offset) {
    Declared declared;
    if (cls->core_class.class_inited) {
        ADD_FAILURE() << cls->core_class.class_name
                      << " was initialized before its own resource list was read";
        return declared;
    }
    XtResourceList list = nullptr;
    Cardinal count = 0;
    XtGetResourceList(cls, &list, &count);
    for (Cardinal i = 0; i < count; ++i) {
        Row r{list[i].resource_name, list[i].resource_class, list[i].resource_type};
        auto &rows = dummy_offset != 0 && list[i].resource_offset == dummy_offset
                         ? declared.children
                         : declared.own;
        rows.emplace(r.name, r);
    }
    XtFree(reinterpret_cast<char *>(list));
    return declared;
}

// Read at the program's start (see above).
const Declared kCombo =
    DeclaredResources(vokComboBoxWidgetClass, offsetof(VokComboBoxRec, combobox.dummy));
const Declared kCanvus = DeclaredResources(canvusWidgetClass, 0);

Names Keys(const std::map<std::string, Row> &rows) {
    Names names;
    for (const auto &[name, row] : rows)
        names.insert(name);
    return names;
}

// --- The reference page's tables: pairs of lines "XmNname;Type;Access" and
// "XmCClass;Default-or-child;" between ".SS TITLE" and the table's end.
struct ManRow {
    std::string name, res_class, type, second; // second: the default, or the child
};

std::map<std::string, ManRow> ManTable(const std::vector<std::string> &lines,
                                       const std::string &title) {
    std::map<std::string, ManRow> rows;
    const std::regex name_line(R"(^XmN(\w+);([^;]*);(.*)$)");
    const std::regex class_line(R"(^XmC(\w+);([^;]*);?$)");
    auto table = Section(lines, ".SS \"" + title + "\"", ".TE");
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::smatch m, c;
        if (!std::regex_match(table[i], m, name_line))
            continue;
        ManRow row{m[1], "", m[2], ""};
        if (i + 1 < table.size() && std::regex_match(table[i + 1], c, class_line)) {
            row.res_class = c[1];
            row.second = c[2];
        }
        rows.emplace(row.name, row);
    }
    return rows;
}

// The C type the reference page gives a representation type.
std::string CType(const std::string &representation) {
    static const std::map<std::string, std::string> types = {
        {XtRBoolean, "Boolean"},
        {XtRCallback, "XtCallbackList"},
        {XtRInt, "int"},
        {XtRShort, "short"},
        {XtRPosition, "Position"},
        {XtRDimension, "Dimension"},
        {XmRHorizontalDimension, "Dimension"},
        {XmRVerticalDimension, "Dimension"},
        {XtRCursor, "Cursor"},
        {XmRFontList, "XmFontList"},
        {XtRPixmap, "Pixmap"},
        {XmRXmString, "XmString"},
        {XmRXmStringTable, "XmStringTable"},
        {XmRTextPosition, "XmTextPosition"},
        {XtRString, "String"},
        {XtRVisual, "Visual *"},
        {XmRStringDirection, "XmStringDirection"},
        {XmRKeySym, "KeySym"},
        {XtRWidget, "Widget"},
    };
    auto it = types.find(representation);
    return it == types.end() ? "unsigned char" : it->second; // the enumerations
}

// --- The header's comment: the lines "  name  [class]  type  default" that
// follow "Resources of the class", up to the first empty comment line.
std::vector<std::vector<std::string>> HeaderComment(const std::vector<std::string> &lines) {
    std::vector<std::vector<std::string>> rows;
    bool in_list = false;
    for (const auto &line : Section(lines, "Resources of the class", "*/")) {
        bool entry = line.rfind(" *   ", 0) == 0;
        if (!entry && in_list)
            break;
        if (!entry)
            continue;
        in_list = true;
        std::istringstream words(line.substr(2));
        std::vector<std::string> row;
        for (std::string word; words >> word;)
            row.push_back(word);
        rows.push_back(row);
    }
    return rows;
}

// Names written "labelMarginBottom/Height/Left" stand for labelMarginBottom,
// labelMarginHeight and labelMarginLeft.
void AddExpanded(Names &names, const std::string &word) {
    std::vector<std::string> parts;
    std::stringstream in(word);
    for (std::string part; std::getline(in, part, '/');)
        parts.push_back(part);
    if (parts.empty())
        return;
    names.insert(parts[0]);
    std::size_t stem = parts[0].size();
    while (stem > 0 && !std::isupper(static_cast<unsigned char>(parts[0][stem - 1])))
        --stem;
    for (std::size_t i = 1; i < parts.size(); ++i)
        names.insert(parts[0].substr(0, stem > 0 ? stem - 1 : 0) + parts[i]);
}

// The header's sentence "forwarded to the children: a, b, c/D, ..., z." as
// names.
Names HeaderForwarded(const std::string &text) {
    auto at = text.find("forwarded to the children:");
    if (at == std::string::npos)
        return {};
    at += std::strlen("forwarded to the children:");
    std::string list = text.substr(at, text.find('.', at) - at);
    std::replace(list.begin(), list.end(), '*', ' ');
    Names names;
    const std::regex word(R"([A-Za-z][A-Za-z/]*)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), word);
         it != std::sregex_iterator(); ++it) {
        std::string w = it->str();
        if (w != "and" && w != "an" && w != "XmString" && w != "a")
            AddExpanded(names, w);
    }
    return names;
}

// Every "#define XmN<x>" and "#define XmC<x>" of Motif's headers.
Names ToolkitMacros() {
    Names macros;
    const std::regex define(R"(^#\s*define\s+(Xm[NC]\w+)\b)");
    std::string dir = VOK_MOTIF_INCLUDE_DIR "/Xm";
    DIR *d = opendir(dir.c_str());
    EXPECT_NE(d, nullptr) << "cannot list " << dir;
    if (!d)
        return macros;
    while (dirent *entry = readdir(d)) {
        std::string file = entry->d_name;
        if (file.size() < 3 || file.substr(file.size() - 2) != ".h")
            continue;
        for (const auto &line : Lines(Read(dir + "/" + file))) {
            std::smatch m;
            if (std::regex_search(line, m, define))
                macros.insert(m[1]);
        }
    }
    closedir(d);
    return macros;
}

// The header's own "#define XmNfoo ((char *)"foo")", macro to string.
std::map<std::string, std::string> HeaderMacros(const std::string &text) {
    std::map<std::string, std::string> macros;
    const std::regex define(R"re(#define\s+(Xm[NC]\w+)\s+\(\(char\s*\*\)\s*"(\w+)"\))re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), define);
         it != std::sregex_iterator(); ++it)
        macros.emplace((*it)[1], (*it)[2]);
    return macros;
}

// Applications write XmN<name> and XmC<class>: the header defines them, as
// the strings they name, or Motif's headers do.
void ExpectMacros(const std::map<std::string, Row> &rows, const std::string &header) {
    static const Names toolkit = ToolkitMacros();
    auto own = HeaderMacros(Read(Source(header)));
    for (const auto &[name, row] : rows) {
        for (const auto &[macro, value] : {std::pair{"XmN" + name, name},
                                           std::pair{"XmC" + row.res_class, row.res_class}}) {
            auto it = own.find(macro);
            if (it != own.end()) {
                EXPECT_EQ(it->second, value) << header << " defines " << macro << " as \""
                                             << it->second << "\"";
            } else {
                EXPECT_TRUE(toolkit.count(macro))
                    << macro << " (resource " << name << ") is defined neither in " << header
                    << " nor by Motif: applications cannot name it";
            }
        }
    }
}

// The names that the UIL file writes XmN<name> between two of its lines,
// and its declarations "XmNfoo : argument('foo', ...)" or reason('foo').
struct UilNames {
    Names named;
    std::map<std::string, std::string> declared;
};

UilNames Uil(const std::string &from, const std::string &to) {
    UilNames uil;
    const std::regex name(R"(\bXmN(\w+))");
    const std::regex declaration(R"(^\s*XmN(\w+)\s*:\s*(argument|reason)\('(\w+)')");
    for (const auto &line : Section(Lines(Read(Source("include/uil/Vok.uil"))), from, to)) {
        for (auto it = std::sregex_iterator(line.begin(), line.end(), name);
             it != std::sregex_iterator(); ++it)
            uil.named.insert((*it)[1]);
        std::smatch m;
        if (std::regex_search(line, m, declaration))
            uil.declared.emplace(m[1], m[3]);
    }
    return uil;
}

// Every resource is named there (declared, or listed as known to the UIL
// compiler), and every declaration is of a resource, under its own name.
// The file may name other resources too: the superclasses' that it mentions.
void ExpectUil(const Names &resources, const UilNames &uil, const std::string &what) {
    for (const auto &name : resources)
        EXPECT_TRUE(uil.named.count(name))
            << "include/uil/Vok.uil (" << what << ") names no XmN" << name;
    for (const auto &[macro, name] : uil.declared) {
        EXPECT_EQ(name, macro) << "include/uil/Vok.uil declares XmN" << macro << " as '" << name
                               << "'";
        EXPECT_TRUE(resources.count(macro))
            << "include/uil/Vok.uil (" << what << ") declares XmN" << macro
            << ", which the class does not have";
    }
}

// An .IP paragraph of the reference page that names \fBXmN<name>\fP.
bool Described(const std::vector<std::string> &lines, const std::string &name) {
    std::string mark = "\\fBXmN" + name + "\\fP";
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
        return line.rfind(".IP ", 0) == 0 && line.find(mark) != std::string::npos;
    });
}

class ResourceDocs : public voktest::XTestCase {
protected:
    const Declared &Combo() { return kCombo; }
    const Declared &Canvus() { return kCanvus; }
};

TEST_F(ResourceDocs, TheClassesDeclareResourcesOfTheirOwn) {
    // The lists read must be the classes' own, split as the tests expect.
    const auto &combo = Combo();
    EXPECT_TRUE(combo.own.count("editable"));
    EXPECT_TRUE(combo.own.count("borderWidth")); // a superclass's, given another default
    EXPECT_TRUE(combo.children.count("columns"));
    EXPECT_FALSE(combo.own.count("background"));
    const auto &canvus = Canvus();
    EXPECT_TRUE(canvus.own.count("highlightOnEnter"));
    EXPECT_TRUE(canvus.own.count("marginWidth"));
    EXPECT_FALSE(canvus.own.count("exposeCallback"));
}

TEST_F(ResourceDocs, ComboBoxReferencePage) {
    const auto &declared = Combo();
    auto lines = Lines(Read(Source("doc/man/VokComboBox.3")));
    auto own = ManTable(lines, "New Resources");
    Names own_names;
    for (const auto &[name, row] : own)
        own_names.insert(name);
    ExpectSame(Keys(declared.own), own_names, "VokComboBox(3), table \"New Resources\"");
    for (const auto &[name, row] : declared.own) {
        auto it = own.find(name);
        if (it == own.end())
            continue;
        EXPECT_EQ(it->second.res_class, row.res_class) << "VokComboBox(3): class of XmN" << name;
        EXPECT_EQ(it->second.type, CType(row.type)) << "VokComboBox(3): type of XmN" << name;
        EXPECT_TRUE(Described(lines, name))
            << "VokComboBox(3) describes XmN" << name << " in no .IP paragraph";
    }

    // The children's: every row at the dummy word is in the table, and
    // every name of the table without a row reads back the child's value.
    auto children = ManTable(lines, "Resources of the children");
    for (const auto &[name, row] : declared.children) {
        auto it = children.find(name);
        EXPECT_NE(it, children.end())
            << "VokComboBox(3), table \"Resources of the children\", lacks " << name;
        if (it != children.end()) {
            EXPECT_EQ(it->second.res_class, row.res_class)
                << "VokComboBox(3): class of XmN" << name;
        }
    }
    Widget w = combotest::Create(board, {{XmNshowLabel, True}});
    for (const auto &[name, row] : children) {
        if (declared.children.count(name))
            continue;
        EXPECT_FALSE(declared.own.count(name)) << name << " is listed as a child's resource";
        Widget child = row.second == "text field" ? VokComboBoxGetEditWidget(w)
                       : row.second == "list"     ? VokComboBoxGetListWidget(w)
                       : row.second == "label"    ? VokComboBoxGetLabelWidget(w)
                                                  : nullptr;
        ASSERT_NE(child, nullptr) << "VokComboBox(3) names no known child for " << name << ": \""
                                  << row.second << "\"";
        // Filled with a pattern, so that a value not written at all shows.
        XtArgVal via_combo, from_child;
        std::memset(&via_combo, 0xa5, sizeof via_combo);
        std::memset(&from_child, 0xa5, sizeof from_child);
        XtVaGetValues(w, name.c_str(), &via_combo, nullptr);
        XtVaGetValues(child, name.c_str(), &from_child, nullptr);
        if (row.type == "String") {
            // Motif hands out a copy of a string at every read.
            auto *a = reinterpret_cast<char *>(via_combo), *b = reinterpret_cast<char *>(from_child);
            std::string pattern(sizeof(XtArgVal), static_cast<char>(0xa5));
            ASSERT_NE(std::memcmp(&via_combo, pattern.data(), sizeof via_combo), 0)
                << "VokComboBox(3) lists " << name << " as the " << row.second
                << "'s, but the combo box gives no value for it";
            EXPECT_STREQ(a ? a : "(null)", b ? b : "(null)")
                << "XmN" << name << " of the combo box is not its " << row.second << "'s";
            XtFree(a);
            XtFree(b);
            continue;
        }
        EXPECT_EQ(via_combo, from_child)
            << "VokComboBox(3) lists " << name << " as the " << row.second
            << "'s, but the combo box has no such row and does not read it back from there";
    }
}

TEST_F(ResourceDocs, ComboBoxHeader) {
    const auto &declared = Combo();
    std::string text = Read(Source("include/Vok/ComboBox.h"));
    Names commented;
    for (const auto &row : HeaderComment(Lines(text)))
        commented.insert(row.front());
    ExpectSame(Keys(declared.own), commented, "the comment of <Vok/ComboBox.h>, own resources");
    // The forwarded ones: the reference page's list of them.
    Names forwarded;
    for (const auto &[name, row] :
         ManTable(Lines(Read(Source("doc/man/VokComboBox.3"))), "Resources of the children"))
        forwarded.insert(name);
    ExpectSame(forwarded, HeaderForwarded(text),
               "the comment of <Vok/ComboBox.h>, \"forwarded to the children\"");
    ExpectMacros(declared.own, "include/Vok/ComboBox.h");
    ExpectMacros(declared.children, "include/Vok/ComboBox.h");
}

TEST_F(ResourceDocs, ComboBoxOverview) {
    const auto &declared = Combo();
    auto lines = Lines(Read(Source("doc/VokComboBox.md")));
    Names own;
    const std::regex row(R"(^\| (\w+) \| (\w+) \|)");
    for (const auto &line : Section(lines, "## Resources", "### ")) {
        std::smatch m;
        if (std::regex_search(line, m, row) && m[1] != "name") {
            own.insert(m[1]);
            auto it = declared.own.find(m[1]);
            if (it != declared.own.end()) {
                EXPECT_EQ(m[2], it->second.res_class) << "doc/VokComboBox.md: class of " << m[1];
            }
        }
    }
    ExpectSame(Keys(declared.own), own, "doc/VokComboBox.md, table \"Resources\"");

    Names children, forwarded;
    const std::regex quoted("`(\\w+)`");
    for (const auto &line : Section(lines, "### Resources of the children", "Resource files")) {
        if (line.rfind("| ", 0) != 0)
            continue;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted);
             it != std::sregex_iterator(); ++it)
            children.insert((*it)[1]);
    }
    for (const auto &[name, r] :
         ManTable(Lines(Read(Source("doc/man/VokComboBox.3"))), "Resources of the children"))
        forwarded.insert(name);
    ExpectSame(forwarded, children, "doc/VokComboBox.md, table \"Resources of the children\"");
}

TEST_F(ResourceDocs, ComboBoxUilAndFuzzLists) {
    const auto &declared = Combo();
    Names all = Keys(declared.own), settable;
    for (const auto &[name, r] :
         ManTable(Lines(Read(Source("doc/man/VokComboBox.3"))), "Resources of the children"))
        all.insert(name);
    ExpectUil(all, Uil("The combo box's own resources", "The Canvus's own resources"),
              "the combo box's section");

    // Resource files can give every resource but the callback lists.
    for (const auto &name : all) {
        auto it = declared.own.find(name);
        if (it == declared.own.end() || it->second.type != XtRCallback)
            settable.insert(name);
    }
    std::string fuzz = Read(Source("tests/fuzz/combobox_resources_fuzz.cpp"));
    auto names_at = fuzz.find("kNames[] = {");
    ASSERT_NE(names_at, std::string::npos) << "no kNames in the fuzz target";
    std::string names_text = fuzz.substr(names_at, fuzz.find("};", names_at) - names_at);
    Names in_fuzz, in_dict;
    const std::regex literal("\"(\\w+)\"");
    for (auto it = std::sregex_iterator(names_text.begin(), names_text.end(), literal);
         it != std::sregex_iterator(); ++it)
        in_fuzz.insert((*it)[1]);
    for (const auto &line : Lines(Read(Source("tests/fuzz/resources.dict")))) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex("^\"(\\w+)\"$")))
            in_dict.insert(m[1]);
    }
    for (const auto &name : settable) {
        EXPECT_TRUE(in_fuzz.count(name))
            << "tests/fuzz/combobox_resources_fuzz.cpp: kNames lacks " << name;
        EXPECT_TRUE(in_dict.count(name)) << "tests/fuzz/resources.dict lacks \"" << name << "\"";
    }
}

TEST_F(ResourceDocs, Canvus) {
    const auto &declared = Canvus();
    EXPECT_TRUE(declared.children.empty());
    auto lines = Lines(Read(Source("doc/man/Canvus.3")));
    auto table = ManTable(lines, "New Resources");
    Names documented;
    for (const auto &[name, row] : table) {
        documented.insert(name);
        auto it = declared.own.find(name);
        if (it == declared.own.end())
            continue;
        EXPECT_EQ(row.res_class, it->second.res_class) << "Canvus(3): class of XmN" << name;
        EXPECT_EQ(row.type, CType(it->second.type)) << "Canvus(3): type of XmN" << name;
    }
    ExpectSame(Keys(declared.own), documented, "Canvus(3), table \"New Resources\"");

    Names commented;
    for (const auto &row : HeaderComment(Lines(Read(Source("include/Vok/Canvus.h"))))) {
        commented.insert(row.front());
        auto it = declared.own.find(row.front());
        if (row.size() > 1 && it != declared.own.end()) {
            EXPECT_EQ(row[1], it->second.res_class)
                << "the comment of <Vok/Canvus.h>: class of " << row.front();
        }
    }
    ExpectSame(Keys(declared.own), commented, "the comment of <Vok/Canvus.h>");
    ExpectMacros(declared.own, "include/Vok/Canvus.h");
    ExpectUil(Keys(declared.own), Uil("The Canvus's own resources", "\x01"),
              "the Canvus's section");
}

} // namespace
