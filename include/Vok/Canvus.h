/*
 * Vok Canvus: public interface.
 *
 * A Canvus is an XmDrawingArea for application drawing that takes part in
 * Motif keyboard traversal.  While highlightOnEnter is True it draws a
 * highlight border inside its window as the keyboard focus or the pointer
 * comes in, and erases it as they go.  It reports every change of its
 * sensitivity through changeSensitivityCallback, keeps its own copy of a
 * font list for the application's drawing, can be given a visual of its
 * own, and traces its methods on standard output while debug is True.
 *
 * Create it with XtCreateWidget and its relatives on canvusWidgetClass.
 * This header compiles as C99 and as C++.
 *
 * Resources of the class, besides those of XmDrawingArea
 * (name, class, type, default):
 *
 *   marginWidth                MarginWidth          HorizontalDimension  0
 *   marginHeight               MarginHeight         VerticalDimension    0
 *   resizePolicy               ResizePolicy         ResizePolicy         XmRESIZE_NONE
 *   highlightOnEnter           HighlightOnEnter     Boolean              False
 *   highlightThickness         HighlightThickness   HorizontalDimension  2
 *   changeSensitivityCallback  Callback             Callback             NULL
 *   fontList                   FontList             FontList             NULL (default text font list)
 *   visual                     Visual               Visual               NULL (CopyFromParent)
 *   debug                      Debug                Boolean              False
 *   accessibleName             AccessibleName       String               NULL
 *   accessibleDescription      AccessibleDescription String              NULL
 *
 * The last two are the name and description an assistive technology gives
 * the Canvus; they are copied, and XtGetValues gives the Canvus's own
 * copies, valid until the next change.
 *
 * A visual must come with a matching colormap and depth: give XmNcolormap
 * (a colormap made for that visual) and XmNdepth (the visual's depth) in
 * the same creation call as visual.  The window is made with the Canvus's
 * colormap and depth, which are otherwise the parent's, and X refuses a
 * window whose visual, depth and colormap disagree (BadMatch at realize).
 *
 * The first three override the drawing area's defaults.  A Canvus created
 * without a width or height grows by the frame of highlight, margin and
 * shadow; setting highlightThickness sets the size to that frame alone.
 *
 * changeSensitivityCallback receives an XmAnyCallbackStruct with reason
 * XmCR_CHANGE_SENSITIVITY and a NULL event.
 */
#ifndef VOK_CANVUS_H
#define VOK_CANVUS_H

#include <Vok/Export.h>
#include <Xm/Xm.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef XmCR_CHANGE_SENSITIVITY
#define XmCR_CHANGE_SENSITIVITY 100
#endif

/* Resource names and classes of the Canvus's own, typed like Motif's
 * (String), so that C++ callers can put them into an Arg.  The callback
 * list's class is the toolkit's XtCCallback. */
#ifndef XmNchangeSensitivityCallback
#define XmNchangeSensitivityCallback ((char *)"changeSensitivityCallback")
#endif
#ifndef XmNaccessibleName
#define XmNaccessibleName ((char *)"accessibleName")
#endif
#ifndef XmCAccessibleName
#define XmCAccessibleName ((char *)"AccessibleName")
#endif
#ifndef XmNaccessibleDescription
#define XmNaccessibleDescription ((char *)"accessibleDescription")
#endif
#ifndef XmCAccessibleDescription
#define XmCAccessibleDescription ((char *)"AccessibleDescription")
#endif
#ifndef XmNdebug
#define XmNdebug ((char *)"debug")
#endif
#ifndef XmCDebug
#define XmCDebug ((char *)"Debug")
#endif

typedef struct _CanvusClassRec *CanvusWidgetClass;
typedef struct _CanvusRec *CanvusWidget;

extern VOK_EXPORT WidgetClass canvusWidgetClass;

/* The manager traversal translations of the class: focus events reach the
 * "FocusIn" and "FocusOut" actions. */
extern VOK_EXPORT char Canvus_traversalTranslations[];

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VOK_CANVUS_H */
