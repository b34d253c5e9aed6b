// Vok Canvus: a drawing area that takes part in keyboard traversal, draws a
// highlight border while it has the focus or the pointer, reports changes
// of its sensitivity and traces its methods on standard output.

#include "AbiLayout.h"

#include <Vok/CanvusP.h>

#include "ObserverI.h"

#include <Xm/BaseClassP.h>
#include <Xm/DrawP.h>
#include <Xm/XmP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <type_traits>
#include <utility>

static_assert(std::is_standard_layout_v<CanvusRec>);
static_assert(std::is_standard_layout_v<CanvusClassRec>);

// The records keep the sizes that subclasses were compiled with
// (src/AbiLayout.h, from scripts/abi).
#ifdef VOK_ABI_SIZE_CanvusRec
static_assert(sizeof(CanvusRec) == VOK_ABI_SIZE_CanvusRec,
              "CanvusRec changed size, which moves every subclass's part: give a new field "
              "the place of reserved slots (CanvusP.h says how), then run scripts/abi --update");
static_assert(sizeof(CanvusClassRec) == VOK_ABI_SIZE_CanvusClassRec,
              "CanvusClassRec changed size: the class part grows through its extension "
              "record; a new layout takes a new SONAME and scripts/abi --update");
#endif

// Motif's focus entry points that its installed headers do not declare.
extern "C" {
unsigned char _XmGetFocusPolicy(Widget w);
void _XmManagerFocusIn(Widget w, XEvent *event, String *params, Cardinal *num_params);
void _XmManagerFocusOut(Widget w, XEvent *event, String *params, Cardinal *num_params);
void _XmPrimitiveFocusIn(Widget w, XEvent *event, String *params, Cardinal *num_params);
void _XmPrimitiveFocusOut(Widget w, XEvent *event, String *params, Cardinal *num_params);
}

#define Superclass (&xmDrawingAreaClassRec)

namespace vok::canvus {
namespace {

// No exception may unwind into the toolkit's C frames.
template <typename Body>
void Guard(const char *where, Body &&body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Canvus: %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "Canvus: %s: unknown exception\n", where);
    }
}

CanvusPart &Part(Widget w) { return reinterpret_cast<CanvusWidget>(w)->canvus; }
XmManagerPart &Manager(Widget w) { return reinterpret_cast<CanvusWidget>(w)->manager; }
XmDrawingAreaPart &Area(Widget w) { return reinterpret_cast<CanvusWidget>(w)->drawing_area; }
CanvusClassPart &ClassPart(Widget w) {
    return reinterpret_cast<CanvusWidgetClass>(XtClass(w))->canvus_class;
}

const char *NameOf(Widget w) { return XrmQuarkToString(w->core.xrm_name); }

// One trace line; format holds one %s for the widget's name.
void Trace(Widget w, const char *format) {
    if (Part(w).debug)
        std::printf(format, NameOf(w));
}

// The frame around the drawing, per dimension, in the 16-bit arithmetic of
// Dimension: twice highlight, margin and shadow.
Dimension Frame(Widget w, Dimension margin) {
    return static_cast<Dimension>(
        2 * (Part(w).highlight_thickness + margin + Manager(w).shadow_thickness));
}

void CalculateSizes(Widget w, Dimension *width, Dimension *height) {
    if (Part(w).debug)
        std::printf("Canvus: CalculateSizes\n");
    *width = Frame(w, Area(w).margin_width);
    *height = Frame(w, Area(w).margin_height);
}

void MakeHighlightGC(Widget w) {
    XGCValues values;
    XtGCMask mask = GCForeground | GCBackground;
    values.foreground = Manager(w).highlight_color;
    values.background = w->core.background_pixel;
    Pixmap pixmap = Manager(w).highlight_pixmap;
    if (pixmap != None && pixmap != XmUNSPECIFIED_PIXMAP) {
        mask |= GCFillStyle | GCTile;
        values.fill_style = FillTiled;
        values.tile = pixmap;
    }
    Part(w).highlight_gc = XtGetGC(w, mask, &values);
}

// The border is drawn inside the widget's own window, so there is nothing
// to draw on before the widget is realized.
void DrawBorder(Widget w, GC gc, Dimension width, Dimension height) {
    if (XtIsRealized(w))
        _XmDrawSimpleHighlight(XtDisplay(w), XtWindow(w), gc, 0, 0, width, height,
                               Part(w).highlight_thickness);
}

bool CanDraw(Widget w) {
    return w->core.width != 0 && w->core.height != 0 && Part(w).highlight_thickness != 0;
}

void CallBorderHighlight(Widget w) {
    if (XtWidgetProc proc = ClassPart(w).border_highlight)
        proc(w);
}

void CallBorderUnhighlight(Widget w) {
    if (XtWidgetProc proc = ClassPart(w).border_unhighlight)
        proc(w);
}

void HighlightBorder(Widget w) {
    Guard("HighlightBorder", [&] {
        CanvusPart &c = Part(w);
        c.highlighted = True;
        c.highlight_drawn = True;
        if (!CanDraw(w))
            return;
        Trace(w, "Canvus (%s): HighlightBorder\n");
        DrawBorder(w, c.highlight_gc, w->core.width, w->core.height);
    });
}

void UnhighlightBorder(Widget w) {
    Guard("UnhighlightBorder", [&] {
        CanvusPart &c = Part(w);
        c.highlighted = False;
        c.highlight_drawn = False;
        if (!CanDraw(w))
            return;
        Trace(w, "Canvus (%s): UnhighlightBorder\n");
        DrawBorder(w, Manager(w).background_GC, w->core.width, w->core.height);
    });
}

void FocusChange(Widget w, XmFocusChange change) {
    Guard("FocusChange", [&] {
        // Motif passes only its four values, but the procedure is public
        // through the class extension: read the value as a plain integer
        // so that any other number is taken without undefined behaviour.
        int value = 0;
        static_assert(sizeof value == sizeof change);
        std::memcpy(&value, &change, sizeof value);

        CanvusPart &c = Part(w);
        if (c.debug) {
            std::printf("Canvus (%s): FocusChange: ", NameOf(w));
            switch (value) {
            case XmFOCUS_IN: std::printf("FOCUS_IN"); break;
            case XmFOCUS_OUT: std::printf("FOCUS_OUT"); break;
            case XmENTER: std::printf("ENTER"); break;
            case XmLEAVE: std::printf("LEAVE"); break;
            default: break;
            }
            std::printf("\n");
        }
        switch (value) {
        case XmFOCUS_IN:
            c.has_focus = True;
            if (c.highlight_on_enter)
                CallBorderHighlight(w);
            Observe(w, VokObservedFocusIn);
            break;
        case XmFOCUS_OUT:
            c.has_focus = False;
            if (c.highlight_on_enter)
                CallBorderUnhighlight(w);
            Observe(w, VokObservedFocusOut);
            break;
        case XmENTER:
            if (c.highlight_on_enter)
                CallBorderHighlight(w);
            break;
        case XmLEAVE:
            if (c.highlight_on_enter)
                CallBorderUnhighlight(w);
            break;
        default:
            break;
        }
    });
}

// Focus events go to Motif's primitive focus handling while the Canvus is
// a leaf, and to the manager's once it has children, managed or not.
void CanvusFocusIn(Widget w, XEvent *event, String *, Cardinal *) {
    Guard("FocusIn", [&] {
        if (reinterpret_cast<CanvusWidget>(w)->composite.num_children != 0) {
            Trace(w, "Canvus (%s): ManagerFocusIn\n");
            _XmManagerFocusIn(w, event, nullptr, nullptr);
        } else {
            Trace(w, "Canvus (%s): PrimitiveFocusIn\n");
            _XmPrimitiveFocusIn(w, event, nullptr, nullptr);
        }
    });
}

void CanvusFocusOut(Widget w, XEvent *event, String *, Cardinal *) {
    Guard("FocusOut", [&] {
        if (reinterpret_cast<CanvusWidget>(w)->composite.num_children != 0) {
            Trace(w, "Canvus (%s): ManagerFocusOut\n");
            _XmManagerFocusOut(w, event, nullptr, nullptr);
        } else {
            Trace(w, "Canvus (%s): PrimitiveFocusOut\n");
            _XmPrimitiveFocusOut(w, event, nullptr, nullptr);
        }
    });
}

char FocusInName[] = "FocusIn";
char FocusOutName[] = "FocusOut";
XtActionsRec CanvusActions[] = {
    {FocusInName, CanvusFocusIn},
    {FocusOutName, CanvusFocusOut},
};

#define offset(field) XtOffsetOf(CanvusRec, field)

// Xt compiles this table in place at class initialization: it must stay a
// mutable C array.  The first three rows give the drawing area's own
// resources the defaults of a Canvus.
XtResource resources[] = {
    {(String)XmNmarginWidth, (String)XmCMarginWidth, (String)XmRHorizontalDimension,
     sizeof(Dimension), offset(drawing_area.margin_width), (String)XtRImmediate,
     (XtPointer)0},
    {(String)XmNmarginHeight, (String)XmCMarginHeight, (String)XmRVerticalDimension,
     sizeof(Dimension), offset(drawing_area.margin_height), (String)XtRImmediate,
     (XtPointer)0},
    {(String)XmNresizePolicy, (String)XmCResizePolicy, (String)XmRResizePolicy,
     sizeof(unsigned char), offset(drawing_area.resize_policy), (String)XtRImmediate,
     (XtPointer)XmRESIZE_NONE},
    {(String)XmNhighlightOnEnter, (String)XmCHighlightOnEnter, (String)XtRBoolean,
     sizeof(Boolean), offset(canvus.highlight_on_enter), (String)XtRImmediate,
     (XtPointer)False},
    {(String)XmNhighlightThickness, (String)XmCHighlightThickness,
     (String)XmRHorizontalDimension, sizeof(Dimension), offset(canvus.highlight_thickness),
     (String)XtRImmediate, (XtPointer)2},
    {(String)XmNchangeSensitivityCallback, (String)XtCCallback, (String)XtRCallback,
     sizeof(XtCallbackList), offset(canvus.change_sensitivity_callback),
     (String)XtRImmediate, nullptr},
    {(String)XmNfontList, (String)XmCFontList, (String)XmRFontList, sizeof(XmFontList),
     offset(canvus.font_list), (String)XtRImmediate, nullptr},
    {(String)XtNvisual, (String)XtCVisual, (String)XtRVisual, sizeof(Visual *),
     offset(canvus.visual), (String)XtRImmediate, nullptr},
    {(String)XmNdebug, (String)XmCDebug, (String)XtRBoolean, sizeof(Boolean),
     offset(canvus.debug), (String)XtRImmediate, (XtPointer)False},
    {(String)XmNaccessibleName, (String)XmCAccessibleName, (String)XtRString, sizeof(String),
     offset(canvus.accessible_name), (String)XtRImmediate, nullptr},
    {(String)XmNaccessibleDescription, (String)XmCAccessibleDescription, (String)XtRString,
     sizeof(String), offset(canvus.accessible_description), (String)XtRImmediate, nullptr},
};

static_assert(XtNumber(resources) == 11);

// Resolution-independent units for the three dimensions.
XmSyntheticResource syn_resources[] = {
    {(String)XmNmarginWidth, sizeof(Dimension), offset(drawing_area.margin_width),
     _XmFromHorizontalPixels, _XmToHorizontalPixels},
    {(String)XmNmarginHeight, sizeof(Dimension), offset(drawing_area.margin_height),
     _XmFromVerticalPixels, _XmToVerticalPixels},
    {(String)XmNhighlightThickness, sizeof(Dimension), offset(canvus.highlight_thickness),
     _XmFromHorizontalPixels, _XmToHorizontalPixels},
};

#undef offset

static_assert(XtNumber(syn_resources) == 3);

// Motif's class extension: traversal reports focus changes through it.
XmBaseClassExtRec canvusBaseClassExtRec = {
    /* next_extension         */ nullptr,
    /* record_type            */ NULLQUARK, // XmQmotif, stored by ClassInitialize
    /* version                */ XmBaseClassExtVersion,
    /* record_size            */ sizeof(XmBaseClassExtRec),
    /* initializePrehook      */ nullptr,
    /* setValuesPrehook       */ nullptr,
    /* initializePosthook     */ nullptr,
    /* setValuesPosthook      */ nullptr,
    /* secondaryObjectClass   */ nullptr,
    /* secondaryObjectCreate  */ nullptr,
    /* getSecResData          */ nullptr,
    /* flags                  */ {0},
    /* getValuesPrehook       */ nullptr,
    /* getValuesPosthook      */ nullptr,
    /* classPartInitPrehook   */ nullptr,
    /* classPartInitPosthook  */ nullptr,
    /* ext_resources          */ nullptr,
    /* compiled_ext_resources */ nullptr,
    /* num_ext_resources      */ 0,
    /* use_sub_resources      */ False,
    /* widgetNavigable        */ XmInheritWidgetNavigable,
    /* focusChange            */ FocusChange,
    /* wrapperData            */ nullptr,
};

// The traversal translations bind focus events only.  Pointer crossings go
// to the manager's own enter and leave handling, which is what reports
// XmENTER and XmLEAVE to the class extension under the pointer focus policy.
char crossingTranslations[] = "<EnterWindow>:ManagerEnter()\n<LeaveWindow>:ManagerLeave()";
XtTranslations CrossingTranslations;

void ClassInitialize() {
    // The quark exists only once the toolkit runs.
    canvusBaseClassExtRec.record_type = XmQmotif;
    CrossingTranslations = XtParseTranslationTable(crossingTranslations);
}

void ClassPartInitialize(WidgetClass wc) {
    Guard("ClassPartInitialize", [&] {
        auto *cls = reinterpret_cast<CanvusWidgetClass>(wc);
        auto *super = reinterpret_cast<CanvusWidgetClass>(wc->core_class.superclass);
        if (cls->canvus_class.border_highlight == XtInheritBorderHighlight)
            cls->canvus_class.border_highlight = super->canvus_class.border_highlight;
        if (cls->canvus_class.border_unhighlight == XtInheritBorderUnhighlight)
            cls->canvus_class.border_unhighlight = super->canvus_class.border_unhighlight;
    });
}

// The destruction is reported once: from the Canvus's own destroy callback,
// before any child goes (Xt calls the destroy callbacks of a whole tree
// before any destroy method), or else from the destroy method.
void DestroyCallback(Widget w, XtPointer, XtPointer) {
    Guard("DestroyCallback", [&] { ObserveDestroy(w); });
}

void Initialize(Widget request, Widget w, ArgList, Cardinal *) {
    Guard("Initialize", [&] {
        CanvusPart &c = Part(w);
        Trace(w, "Canvus (%s): Initialize\n");
        c.has_focus = False;
        c.highlighted = False;
        c.highlight_drawn = False;

        // Never the caller's font list: the widget frees its own.
        XmFontList fonts = c.font_list;
        if (fonts == nullptr)
            fonts = _XmGetDefaultFontList(w, XmTEXT_FONTLIST);
        c.font_list = XmFontListCopy(fonts);

        if (request->core.width == 0)
            w->core.width = static_cast<Dimension>(w->core.width + Frame(w, Area(w).margin_width));
        if (request->core.height == 0)
            w->core.height =
                static_cast<Dimension>(w->core.height + Frame(w, Area(w).margin_height));

        MakeHighlightGC(w);
        InitAccessibleStrings(&c.accessible_name, &c.accessible_description);
        XtAddCallback(w, XtNdestroyCallback, DestroyCallback, nullptr);
        ObservableMade(w);
        c.old_width = w->core.width;
        c.old_height = w->core.height;
        // Augmented, so that crossings the application binds itself stay its own.
        XtAugmentTranslations(w, CrossingTranslations);
    });
}

void Destroy(Widget w) {
    Guard("Destroy", [&] {
        CanvusPart &c = Part(w);
        Trace(w, "Canvus (%s): Destroy\n");
        ObserveDestroy(w);
        ObservableGone(w);
        if (c.font_list != nullptr)
            XmFontListFree(c.font_list);
        XtReleaseGC(w, c.highlight_gc);
        FreeAccessibleStrings(&c.accessible_name, &c.accessible_description);
    });
}

void Realize(Widget w, XtValueMask *value_mask, XSetWindowAttributes *attributes) {
    Guard("Realize", [&] {
        Trace(w, "Canvus (%s): Realize\n");
        // X refuses windows of no size.
        if (w->core.width == 0)
            w->core.width = 1;
        if (w->core.height == 0)
            w->core.height = 1;
        attributes->bit_gravity = NorthWestGravity;
        attributes->do_not_propagate_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                            ButtonReleaseMask | PointerMotionMask;
        *value_mask |= CWBitGravity | CWDontPropagate;
        XtCreateWindow(w, InputOutput, Part(w).visual, *value_mask, attributes);
        ObserveRealize(w);
    });
}

void Resize(Widget w) {
    Guard("Resize", [&] {
        CanvusPart &c = Part(w);
        Trace(w, "Canvus (%s): Resize\n");
        if (c.highlight_on_enter) {
            // Erase wherever the border was laid out last, drawn or not.
            Trace(w, "Canvus (%s): Resize clear old highlight\n");
            DrawBorder(w, Manager(w).background_GC, c.old_width, c.old_height);
        }
        c.old_width = w->core.width;
        c.old_height = w->core.height;
        if (XtWidgetProc resize = Superclass->core_class.resize)
            resize(w);
    });
}

void Redisplay(Widget w, XEvent *event, Region region) {
    Guard("Redisplay", [&] {
        CanvusPart &c = Part(w);
        Trace(w, "Canvus (%s): Redisplay\n");
        // The border goes first; the drawing area's exposure handling, and
        // so the application's expose callback, runs after it.
        if (c.highlight_on_enter) {
            if (c.highlighted)
                CallBorderHighlight(w);
            else
                CallBorderUnhighlight(w);
        }
        if (XtExposeProc expose = Superclass->core_class.expose)
            expose(w, event, region);
    });
}

Boolean SetValues(Widget current, Widget, Widget w, ArgList, Cardinal *) {
    Boolean redisplay = False;
    Guard("SetValues", [&] {
        CanvusPart &cur = Part(current);
        CanvusPart &c = Part(w);
        if (cur.debug)
            std::printf("Canvus (%s): SetValues\n", NameOf(current));
        if (SetAccessibleStrings(cur.accessible_name, cur.accessible_description,
                                 &c.accessible_name, &c.accessible_description))
            Observe(w, VokObservedName);

        if (c.font_list != cur.font_list) {
            XmFontList fonts = c.font_list;
            if (fonts == nullptr)
                fonts = _XmGetDefaultFontList(w, XmTEXT_FONTLIST);
            c.font_list = XmFontListCopy(fonts);
            if (cur.font_list != nullptr)
                XmFontListFree(cur.font_list);
        }

        if (c.highlight_thickness != cur.highlight_thickness) {
            // The frame alone, whatever width or height the call asked for.
            CalculateSizes(w, &w->core.width, &w->core.height);
            redisplay = True;
        }

        if (Manager(w).highlight_color != Manager(current).highlight_color ||
            Manager(w).highlight_pixmap != Manager(current).highlight_pixmap) {
            XtReleaseGC(w, c.highlight_gc);
            MakeHighlightGC(w);
            redisplay = True;
        }

        Boolean sensitive = XtIsSensitive(w);
        if (c.highlight_drawn &&
            (!sensitive || (cur.highlight_on_enter && !c.highlight_on_enter &&
                            _XmGetFocusPolicy(w) == XmPOINTER)))
            CallBorderUnhighlight(w);

        // Last: the application's callback may destroy the Canvus.
        if (sensitive != XtIsSensitive(current)) {
            Observe(w, VokObservedSensitivity);
            XmAnyCallbackStruct call;
            call.reason = XmCR_CHANGE_SENSITIVITY;
            call.event = nullptr;
            redisplay = True;
            XtCallCallbackList(w, c.change_sensitivity_callback, &call);
        }
    });
    return redisplay;
}

} // namespace
} // namespace vok::canvus

extern "C" {

char Canvus_traversalTranslations[] = "<FocusOut>:FocusOut()\n<FocusIn>:FocusIn()";

CanvusClassRec canvusClassRec = {
    {
        /* superclass            */ (WidgetClass)Superclass,
        /* class_name            */ (String) "Canvus",
        /* widget_size           */ sizeof(CanvusRec),
        /* class_initialize      */ vok::canvus::ClassInitialize,
        /* class_part_initialize */ vok::canvus::ClassPartInitialize,
        /* class_inited          */ False,
        /* initialize            */ vok::canvus::Initialize,
        /* initialize_hook       */ nullptr,
        /* realize               */ vok::canvus::Realize,
        /* actions               */ vok::canvus::CanvusActions,
        /* num_actions           */ XtNumber(vok::canvus::CanvusActions),
        /* resources             */ vok::canvus::resources,
        /* num_resources         */ XtNumber(vok::canvus::resources),
        /* xrm_class             */ NULLQUARK,
        /* compress_motion       */ True,
        /* compress_exposure     */ XtExposeCompressMultiple | XtExposeGraphicsExpose,
        /* compress_enterleave   */ True,
        /* visible_interest      */ False,
        /* destroy               */ vok::canvus::Destroy,
        /* resize                */ vok::canvus::Resize,
        /* expose                */ vok::canvus::Redisplay,
        /* set_values            */ vok::canvus::SetValues,
        /* set_values_hook       */ nullptr,
        /* set_values_almost     */ XtInheritSetValuesAlmost,
        /* get_values_hook       */ nullptr,
        /* accept_focus          */ XtInheritAcceptFocus,
        /* version               */ XtVersion,
        /* callback_private      */ nullptr,
        /* tm_table              */ XtInheritTranslations,
        /* query_geometry        */ XtInheritQueryGeometry,
        /* display_accelerator   */ XtInheritDisplayAccelerator,
        /* extension             */ (XtPointer)&vok::canvus::canvusBaseClassExtRec,
    },
    {
        /* geometry_manager      */ XtInheritGeometryManager,
        /* change_managed        */ XtInheritChangeManaged,
        /* insert_child          */ XtInheritInsertChild,
        /* delete_child          */ XtInheritDeleteChild,
        /* extension             */ nullptr,
    },
    {
        /* resources             */ nullptr,
        /* num_resources         */ 0,
        /* constraint_size       */ 0,
        /* initialize            */ nullptr,
        /* destroy               */ nullptr,
        /* set_values            */ nullptr,
        /* extension             */ nullptr,
    },
    {
        /* translations          */ Canvus_traversalTranslations,
        /* syn_resources         */ vok::canvus::syn_resources,
        /* num_syn_resources     */ XtNumber(vok::canvus::syn_resources),
        /* syn_constraint_resources */ nullptr,
        /* num_syn_constraint_resources */ 0,
        /* parent_process        */ XmInheritParentProcess,
        /* extension             */ nullptr,
    },
    {
        /* extension             */ nullptr,
    },
    {
        /* border_highlight      */ vok::canvus::HighlightBorder,
        /* border_unhighlight    */ vok::canvus::UnhighlightBorder,
        /* extension             */ nullptr,
    },
};

WidgetClass canvusWidgetClass = (WidgetClass)&canvusClassRec;

} // extern "C"
