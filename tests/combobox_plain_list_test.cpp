// The combo box's answers to its list's geometry queries and resizes are
// its list's alone: plain XmLists of a program that uses combo boxes behave
// byte for byte as in a program without Vok.

#include "ComboTest.h"
#include "plain_lists.h"

#include <Vok/ComboBox.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using combotest::Create;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The trace of the same steps in plain_lists_probe, a program that does not
// link Vok, on this session's server.
std::string TraceWithoutVok(const std::string &display) {
    const std::string command = std::string("'") + VOK_PLAIN_LISTS_PROBE + "' '" + display + "'";
    FILE *probe = popen(command.c_str(), "r");
    if (probe == nullptr)
        return {};
    std::string trace;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, probe)) > 0;)
        trace.append(buffer, got);
    const int status = pclose(probe);
    EXPECT_EQ(status, 0) << "plain_lists_probe failed";
    return trace;
}

class PlainLists : public voktest::XTestCase {
protected:
    void AddItem(Widget w, const char *text) {
        XmString s = XmStringCreateLocalized(const_cast<char *>(text));
        VokComboBoxAddItem(w, s, 0);
        XmStringFree(s);
    }

    // Every kind of list work a combo box does, so that its list's
    // methods run between the plain lists' steps: only empty items, a count
    // set, the drop-down list shown and hidden, items with a height again.
    void Exercise(const std::vector<Widget> &boxes, int step) {
        for (Widget w : boxes) {
            if (step % 2 == 0) {
                VokComboBoxDeleteAllItems(w);
                AddItem(w, "");
                AddItem(w, "");
            } else {
                AddItem(w, "Apple");
                AddItem(w, "Pear");
            }
            XtVaSetValues(w, XmNvisibleItemCount, 2 + step % 4, nullptr);
            if (!Part(w).static_list) {
                VokComboBoxHideList(w); // pops it up
                Pump();
                VokComboBoxShowList(w); // and down
            }
            Pump();
        }
    }

    static VokComboBoxPart &Part(Widget w) { return combotest::Part(w); }
};

TEST_F(PlainLists, BehaveAsInAProgramWithoutVok) {
    // Combo boxes made, shown and used before the plain lists are made: the
    // combo box's classes, its list's too, are initialized by then.
    std::vector<Widget> boxes = {
        Create(board, {{XmNvisibleItemCount, 3}}, "dropDown"),
        Create(board, {{XmNstaticList, True}, {XmNy, 60}}, "static"),
        Create(board, {{XmNlistSpacing, 1}, {XmNy, 200}}, "spaced"),
    };
    ShowShell();
    Exercise(boxes, 0);
    Exercise(boxes, 1);

    plainlists::Beside beside;
    Widget neighbour = nullptr; // a combo box in the plain lists' own board
    beside.made = [&](Widget plain_board) {
        neighbour = Create(plain_board, {{XmNx, 10}, {XmNy, 420}}, "neighbour");
    };
    beside.step = [&](int step) {
        std::vector<Widget> all = boxes;
        all.push_back(neighbour);
        Exercise(all, step);
    };
    const std::vector<std::string> with_vok =
        Lines(plainlists::Run(dpy(), session().app(), beside));
    const std::vector<std::string> without = Lines(TraceWithoutVok(session().display_name()));

    ASSERT_GT(without.size(), 60u) << "the probe gave no trace";
    EXPECT_EQ(with_vok.size(), without.size());
    int differing = 0;
    for (size_t i = 0; i < std::min(with_vok.size(), without.size()); ++i) {
        if (with_vok[i] == without[i])
            continue;
        if (++differing <= 12)
            ADD_FAILURE() << "beside combo boxes: " << with_vok[i] << "\nwithout Vok:        "
                          << without[i];
    }
    EXPECT_EQ(differing, 0) << "lines of the trace differ";
}

} // namespace
