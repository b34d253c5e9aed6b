// libVokMrm: registers the Vok widget classes and their creation functions
// with Mrm, so that UIL modules can describe them as user-defined widgets.

#include <Vok/Canvus.h>
#include <Vok/ComboBox.h>
#include <Vok/VokMrm.h>

#include <Mrm/MrmPublic.h>

#include "../src/LocksI.h"

namespace {

// The type MrmRegisterClass takes its creation function as: Mrm's header
// declares it differently for C++ and for C, and with or without wide
// prototypes; Mrm calls it with the four arguments of a creation function.
// (The cast goes through void (*)(), the type that stands for any function.)
template <typename>
struct CreatorParameter;
template <typename R, typename Code, typename Class, typename Create, typename Proc,
          typename Record>
struct CreatorParameter<R (*)(Code, Class, Create, Proc, Record)> {
    using type = Proc;
};
using MrmCreator = CreatorParameter<decltype(&MrmRegisterClass)>::type;

using CreateProc = Widget (*)(Widget, String, ArgList, Cardinal);

struct Registration {
    const char *create_name; // the procedure name UIL modules write
    CreateProc create;
    WidgetClass *widget_class;
};

// The widget class pointers are variables of libVok, read at call time.
constexpr Registration Registrations[] = {
    {"VokCreateComboBox", VokCreateComboBox, &vokComboBoxWidgetClass},
    {"VokCreateCanvus", VokCreateCanvus, &canvusWidgetClass},
};

} // namespace

extern "C" {

Cardinal VokMrmInitialize(void) {
    Cardinal status = MrmSUCCESS;
    for (const Registration &r : Registrations) {
        // The class code and class name are ignored by Mrm.
        Cardinal result = MrmRegisterClass(
            0, nullptr, const_cast<String>(r.create_name),
            reinterpret_cast<MrmCreator>(reinterpret_cast<void (*)()>(r.create)), *r.widget_class);
        if (result != MrmSUCCESS)
            status = MrmFAILURE;
    }
    return status;
}

Cardinal VokMrmRegisterXmComboBox(void) {
    // Mrm finds the creation function of UIL's built-in classes by the
    // creation procedure's name: registered under XmCreateComboBox, Vok's
    // replaces whatever libMrm was bound to.
    return MrmRegisterClass(
        0, nullptr, const_cast<String>("XmCreateComboBox"),
        reinterpret_cast<MrmCreator>(reinterpret_cast<void (*)()>(&VokCreateComboBox)),
        vokComboBoxWidgetClass);
}

Widget VokCreateCanvus(Widget parent, String name, ArgList args, Cardinal num_args) {
    vok::AppLock lock(parent);
    return XtCreateWidget(name, canvusWidgetClass, parent, args, num_args);
}

} // extern "C"
