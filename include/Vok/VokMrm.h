/*
 * Vok and Mrm: using the Vok widgets from UIL.
 *
 * libVokMrm is a small companion of libVok for applications that describe
 * their interface in UIL and fetch it with Mrm.  It is a library of its own
 * so that applications that do not use Mrm do not link libMrm.
 *
 * In the application, after MrmInitialize() and before the first fetch:
 *
 *     MrmInitialize();
 *     VokMrmInitialize();
 *
 * In the UIL module, with uil -I<includedir>/uil:
 *
 *     include file 'Vok.uil';
 *     object combo : user_defined procedure VokCreateComboBox { ... };
 *     object area : user_defined procedure VokCreateCanvus { ... };
 *
 * Vok.uil declares both creation procedures and the Vok resources that
 * the UIL compiler does not know already.  The combo box reads item and
 * label texts in the default character set: write them in double quotes
 * and compile with uil -s, which gives such strings the default tag.
 *
 * Link with -lVokMrm -lMrm -lVok -lXm (pkg-config vok-mrm, or the CMake
 * target Vok::VokMrm).  This header compiles as C99 and as C++.
 */
#ifndef VOK_VOKMRM_H
#define VOK_VOKMRM_H

#include <Vok/Export.h>
#include <X11/Intrinsic.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the combo box (creation procedure "VokCreateComboBox") and the
 * Canvus ("VokCreateCanvus") with MrmRegisterClass.  Returns MrmSUCCESS, or
 * MrmFAILURE when Mrm refused a registration.  Calling it again registers
 * the same functions again. */
VOK_EXPORT Cardinal VokMrmInitialize(void);

/* UIL's built-in XmComboBox objects.  VokMrmInitialize leaves them to Mrm,
 * which creates them through the XmCreateComboBox that libMrm was bound to
 * when the program was loaded: libXm's (Motif's combo box) when libXm comes
 * before libVok in the program's lookup order, as with the link line above
 * under the linker's --as-needed (Debian's default) in a program that uses
 * no libVok name itself.  VokMrmRegisterXmComboBox registers Vok's creation
 * function under that procedure name: from then on every UIL XmComboBox
 * object is created as a Vok combo box, in any link order.  Call it after
 * MrmInitialize and before the first fetch.  Returns MrmSUCCESS or
 * MrmFAILURE. */
VOK_EXPORT Cardinal VokMrmRegisterXmComboBox(void);

/* Creates an unmanaged Canvus, like the XmCreate functions of Motif's own
 * widgets: XtCreateWidget on canvusWidgetClass.  Mrm calls it for UIL
 * objects of "user_defined procedure VokCreateCanvus"; programs may call
 * it too. */
VOK_EXPORT Widget VokCreateCanvus(Widget parent, String name, ArgList args, Cardinal num_args);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VOK_VOKMRM_H */
