// The five XmComboBox functions of libVok where libXm comes first in the
// lookup order (this program links -lXm before -lVok): the program's own
// calls reach libXm's, XmCreateComboBox makes Motif's combo box, and
// libVok's functions, reached by name in libVok, find no next definition
// after libVok for widgets that are not Vok combo boxes.  They warn once
// each, return, and never call themselves; on a Vok combo box they act.

#include "ComboTest.h"

#include <Xm/ComboBox.h>
#include <Xm/List.h>

#include <dlfcn.h>

namespace {

class ComboBoxHandOff : public voktest::XTestCase {
protected:
    template <typename Fn>
    static Fn InLibVok(const char *name) {
        void *vok = dlopen("libVok.so.1", RTLD_LAZY | RTLD_NOLOAD);
        EXPECT_NE(vok, nullptr) << "libVok is not loaded";
        Fn fn = vok ? reinterpret_cast<Fn>(dlsym(vok, name)) : nullptr;
        if (vok)
            dlclose(vok);
        return fn;
    }
};

TEST_F(ComboBoxHandOff, WithoutANextDefinitionEachWarnsOnce) {
    Widget motif = XmCreateComboBox(board, const_cast<char *>("motif"), nullptr, 0);
    XtManageChild(motif);
    ASSERT_TRUE(XmIsComboBox(motif)) << "libXm's XmCreateComboBox comes first here";
    Widget vok = VokCreateComboBox(board, const_cast<char *>("vok"), nullptr, 0);
    XtManageChild(vok);

    auto add = InLibVok<decltype(&XmComboBoxAddItem)>("XmComboBoxAddItem");
    auto del = InLibVok<decltype(&XmComboBoxDeletePos)>("XmComboBoxDeletePos");
    auto select = InLibVok<decltype(&XmComboBoxSelectItem)>("XmComboBoxSelectItem");
    auto set = InLibVok<decltype(&XmComboBoxSetItem)>("XmComboBoxSetItem");
    auto update = InLibVok<decltype(&XmComboBoxUpdate)>("XmComboBoxUpdate");
    ASSERT_TRUE(add && del && select && set && update);
    ASSERT_NE(add, &XmComboBoxAddItem) << "the program's own call reaches libXm's";

    XmString apple = XmStringCreateLocalized(const_cast<char *>("apple"));
    for (int round = 0; round < 2; ++round) {
        add(motif, apple, 0, False);
        del(motif, 1);
        select(motif, apple);
        set(motif, apple);
        update(motif);
        // Five warnings the first time, none the second.
        EXPECT_EQ(TakeWarnings().size(), round == 0 ? 5u : 0u);
    }
    int count = -1;
    Widget list = nullptr;
    XtVaGetValues(motif, XmNlist, &list, nullptr);
    XtVaGetValues(list, XmNitemCount, &count, nullptr);
    EXPECT_EQ(count, 0) << "the calls on Motif's box were ignored";

    // On a Vok combo box they act.
    add(vok, apple, 0, False);
    select(vok, apple);
    EXPECT_EQ(combotest::TextOf(vok), "apple");
    EXPECT_EQ(TakeWarnings().size(), 0u);
    XmStringFree(apple);
}

} // namespace
