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
 * and, where the widget calls the application for it, before the
 * application's callbacks for it (the list's dropDownCallback with
 * XmCR_SHOW_LIST is called before the list goes up, and so before its
 * observation).  It may read the widget's state through the public
 * functions and resources.  It must not change the widget, nor anything
 * else a Vok widget shows, call the application's callbacks or destroy
 * anything, neither itself nor through what it calls: the widget goes on
 * with its own work after the observer returns.  Work that would change a
 * widget (a request from an assistive technology, say) waits for an Xt
 * timeout or work procedure.
 *
 * What arrives, for one widget:
 *   - nothing before VokObservedRealize but VokObservedDestroy: changes of
 *     a widget that has no window yet are not reported (read the state at
 *     the realize);
 *   - VokObservedDestroy once, as the destruction starts (before any child
 *     of the widget goes, the widget's and its children's records still
 *     readable), and nothing after it.  It comes for every widget,
 *     realized or not;
 *   - the others as the changes happen.  A change that ends where it
 *     started may go unreported; a report never repeats the state of the
 *     report before it for VokObservedSelection and VokObservedCaret.
 * The widget is the combo box or the Canvus, never one of their children;
 * changes made to the children directly (XmList or XmTextField functions
 * on VokComboBoxGetListWidget and VokComboBoxGetEditWidget) are reported
 * only as far as the combo box sees them: every change of the text
 * field's value is, a direct change of the list's items is not.
 *
 * VokSetObserver is called like any Xt function (in a threaded program,
 * with the application context locked); the observer is called on the Xt
 * thread that processes the widget's events.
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

/* position and count say more where noted; elsewhere they are 0. */
typedef enum {
    VokObservedRealize = 1,   /* the widget's window was made (its children's
                                 windows follow at once) */
    VokObservedDestroy,       /* the widget is being destroyed: the last report */
    VokObservedFocusIn,       /* the keyboard focus came to it (combo box: its text field) */
    VokObservedFocusOut,      /* the keyboard focus left it */
    VokObservedText,          /* the text field's value changed (whoever changed it);
                                 compare with the value last read */
    VokObservedCaret,         /* the text field's insertion point moves to position
                                 (0-based); during a motion the text field may
                                 still report the old one */
    VokObservedSelection,     /* the list's selection changed; position: the first
                                 selected (1-based), 0 none */
    VokObservedListShown,     /* the drop-down list popped up */
    VokObservedListHidden,    /* the drop-down list popped down */
    VokObservedItemsAdded,    /* count items added, the first at position (1-based) */
    VokObservedItemsDeleted,  /* count items deleted, the first from position */
    VokObservedItemsChanged,  /* count items from position replaced; position 0:
                                 any item may have changed (the list set anew,
                                 items replaced or deleted by value): read them all */
    VokObservedName,          /* its label string, accessibleName,
                                 accessibleDescription or accessibleLabel changed */
    VokObservedSensitivity    /* it became sensitive or insensitive (XtIsSensitive) */
} VokObservedChange;

typedef struct {
    VokObservedChange change;
    Widget widget;            /* the combo box or the Canvus */
    XEvent *event;            /* the event that caused it, or NULL */
    int position;             /* see the changes above */
    int count;                /* items added, deleted or replaced */
} VokObservation;

/* The observation is valid during the call only. */
typedef void (*VokObserverProc)(const VokObservation *observation, XtPointer client_data);

/* Installs the observer of every Vok widget of the process, replacing the
 * one before; NULL removes it.  A new observer is told at once of every Vok
 * widget already realized, a VokObservedRealize each in the order they
 * were made, and from then on of every change of every Vok widget.
 * Installing the observer (with the client data) already installed changes
 * nothing. */
extern VOK_EXPORT void VokSetObserver(VokObserverProc observer, XtPointer client_data);

#ifdef __cplusplus
}
#endif

#endif /* VOK_OBSERVER_H */
