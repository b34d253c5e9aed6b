/*
 * Vok Canvus: private records, for the Canvus's own unit and for subclass
 * writers.  Applications include <Vok/Canvus.h> instead.
 *
 * Class chain: Core -> Composite -> Constraint -> XmManager ->
 * XmDrawingArea -> Canvus.
 *
 * Both records are part of libVok's ABI, as <Vok/ComboBoxP.h> explains: a
 * new field of CanvusPart takes the place of reserved slots at its end and
 * keeps the record's size (Canvus.cpp asserts it), and `scripts/abi
 * --update` then writes the new description; any other change of layout
 * takes a new SONAME.
 */
#ifndef VOK_CANVUSP_H
#define VOK_CANVUSP_H

#include <Vok/Canvus.h>
#include <Xm/DrawingAP.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Put these in a subclass's border methods to take its superclass's. */
#ifndef XtInheritBorderHighlight
#define XtInheritBorderHighlight ((XtWidgetProc) _XtInherit)
#endif
#ifndef XtInheritBorderUnhighlight
#define XtInheritBorderUnhighlight ((XtWidgetProc) _XtInherit)
#endif

typedef struct {
    XtWidgetProc border_highlight;    /* draws the highlight border */
    XtWidgetProc border_unhighlight;  /* erases it */
    XtPointer extension;              /* NULL */
} CanvusClassPart;

typedef struct _CanvusClassRec {
    CoreClassPart core_class;
    CompositeClassPart composite_class;
    ConstraintClassPart constraint_class;
    XmManagerClassPart manager_class;
    XmDrawingAreaClassPart drawing_area_class;
    CanvusClassPart canvus_class;
} CanvusClassRec;

extern VOK_EXPORT CanvusClassRec canvusClassRec;

typedef struct {
    /* resources */
    Boolean highlight_on_enter;       /* the highlight border is switched on */
    Dimension highlight_thickness;    /* of the border, in pixels */
    XtCallbackList change_sensitivity_callback;
    XmFontList font_list;             /* the widget's own copy; never NULL */
    Visual *visual;                   /* of the window; NULL: CopyFromParent */
    Boolean debug;                    /* trace the methods on standard output */

    /* private state */
    Dimension old_width;              /* size the border was last laid out at, */
    Dimension old_height;             /* where a resize erases it */
    Boolean has_focus;                /* between focus in and focus out */
    Boolean highlight_drawn;          /* border drawn; read by set-values */
    Boolean highlighted;              /* the same; read by exposures */
    GC highlight_gc;                  /* shared, from XtGetGC */

    /* accessibility */
    String accessible_name;           /* own copy of accessibleName, or NULL */
    String accessible_description;    /* own copy of accessibleDescription, or NULL */

    /* Room for fields to come without moving a subclass's part (see the top
     * of this file); unused. */
    XtPointer reserved[6];
} CanvusPart;

typedef struct _CanvusRec {
    CorePart core;
    CompositePart composite;
    ConstraintPart constraint;
    XmManagerPart manager;
    XmDrawingAreaPart drawing_area;
    CanvusPart canvus;
} CanvusRec;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VOK_CANVUSP_H */
