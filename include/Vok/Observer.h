/*
 * Vok: what happens to the library's widgets, told to one observer.
 *
 * The library's widgets report the changes a user would notice (focus,
 * text, caret, selection, the list going up and down, items, names,
 * sensitivity, destruction) to an observer that a program or a companion
 * library (the accessibility bridge, libVokA11y) installs.  Without an
 * observer nothing is reported and nothing is paid beyond one test.
 *
 * The observer runs inside the widget's own processing, after the change
 * and before the application's callbacks for it.  It may read the widget's
 * state through the public functions and resources; it must not change
 * the widget, call the application's callbacks or destroy anything.
 *
 * It compiles as C99 and as C++.
 */
#ifndef VOK_OBSERVER_H
#define VOK_OBSERVER_H

#include <X11/Intrinsic.h>
#include <Vok/Export.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    VokObservedRealize = 1,   /* the widget's window was made */
    VokObservedDestroy,       /* the widget is being destroyed */
    VokObservedFocusIn,       /* the keyboard focus came to it (combo box: its text field) */
    VokObservedFocusOut,      /* the keyboard focus left it */
    VokObservedText,          /* the text field's value changed */
    VokObservedCaret,         /* the text field's insertion point moved to position */
    VokObservedSelection,     /* the list's selection changed; position: the first selected, 0 none */
    VokObservedListShown,     /* the drop-down list popped up */
    VokObservedListHidden,    /* the drop-down list popped down */
    VokObservedItemsAdded,    /* count items added at position */
    VokObservedItemsDeleted,  /* count items deleted from position */
    VokObservedItemsChanged,  /* the items changed otherwise (replaced, all set anew) */
    VokObservedName,          /* its label or accessible name or description changed */
    VokObservedSensitivity    /* it became sensitive or insensitive */
} VokObservedChange;

typedef struct {
    VokObservedChange change;
    Widget widget;            /* the combo box or the Canvus */
    XEvent *event;            /* the event that caused it, or NULL */
    int position;             /* 1-based list or 0-based text position; see above */
    int count;                /* items added or deleted */
} VokObservation;

typedef void (*VokObserverProc)(const VokObservation *observation, XtPointer client_data);

/* Installs the observer of every Vok widget of the process, replacing the
 * one before; NULL removes it. */
extern VOK_EXPORT void VokSetObserver(VokObserverProc observer, XtPointer client_data);

#ifdef __cplusplus
}
#endif

#endif /* VOK_OBSERVER_H */
