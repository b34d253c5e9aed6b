/*
 * Vok combo box: public interface.
 *
 * A combo box is a text field with an arrow button on its right, an
 * optional label on its left, and a scrolled list that either drops down
 * below the text field in an override shell or stands permanently below it
 * (static list).  This header is the whole contract for applications: the
 * class pointer, the callback records and reason codes, the resource names
 * the toolkit does not already define, and the exported functions.
 *
 * It compiles as C99 and as C++, and may be included together with Motif's
 * own <Xm/ComboBox.h>.
 *
 * Resources of the class (name, type, default):
 *
 *   editable                Boolean          False
 *   sorted                  Boolean          False
 *   sortingCallback         XtCallbackList   NULL
 *   visibleItemCount        int              8
 *   fontList                XmFontList       NULL (the text field's)
 *   selectionCallback       XtCallbackList   NULL
 *   unselectionCallback     XtCallbackList   NULL
 *   defaultActionCallback   XtCallbackList   NULL
 *   dropDownCallback        XtCallbackList   NULL
 *   modifyVerifyCallback    XtCallbackList   NULL
 *   valueChangedCallback    XtCallbackList   NULL
 *   activateCallback        XtCallbackList   NULL
 *   motionVerifyCallback    XtCallbackList   NULL
 *   persistentDropDown      Boolean          False
 *   twmHandlingOn           Boolean          False
 *   showLabel               Boolean          False
 *   dropDownOffset          Position         -1 (arrow's preferred width)
 *   borderWidth             Dimension        0
 *   dropDownCursor          Cursor           "center_ptr"
 *   selectionPolicy         unsigned char    XmBROWSE_SELECT
 *   automaticSelection      Boolean          False
 *   staticList              Boolean          False
 *   scrollBarDisplayPolicy  unsigned char    XmAS_NEEDED
 *   listSizePolicy          unsigned char    XmVARIABLE
 *   squareArrow             Boolean          False
 *   arrowSpacingOn          Boolean          True
 *   typeAheadInterval       int              0 (off; milliseconds)
 *   accessibleName          String           NULL
 *   accessibleDescription   String           NULL
 *   accessibleLabel         Widget           NULL
 *
 * The last three are for assistive technologies (screen readers, through
 * the accessibility bridge): the name they give the box, what they say of
 * it beyond that, and an XmLabel or XmLabelGadget whose text names it.
 * The strings are copied; XtGetValues gives the combo box's own copies,
 * valid until the next change.  A label destroyed before the combo box is
 * forgotten: accessibleLabel is then NULL.  See also <Vok/Observer.h>.
 *
 * and, forwarded to the children: alignment, blinkRate, columns,
 * cursorPosition, cursorPositionVisible, itemCount, items, labelFontList,
 * labelInsensitivePixmap, labelMarginBottom/Height/Left/Right/Top/Width,
 * labelPixmap, labelString (an XmString), labelType, listMarginHeight,
 * listMarginWidth, listSpacing, marginHeight, marginWidth, maxLength,
 * mnemonic, mnemonicCharSet, selectThreshold, stringDirection,
 * topItemPosition, value.  Most of them may also be written for the combo
 * box in resource files (by its name or by the class VokComboBox); they
 * take effect at creation.  See VokComboBox(3).
 *
 * Motif's combo box resources (comboBoxType, positionMode, selectedPosition,
 * selectedItem, textField, list, renderTable, matchBehavior, arrowSize,
 * arrowSpacing, highlightThickness) are understood too, and a box created
 * with comboBoxType or positionMode behaves as Motif's: see
 * VokMotifComboBox(3).
 *
 * Link with -lVok before -lXm: libXm exports an XmCreateComboBox of its
 * own, and the first library on the link line wins.
 */
#ifndef VOK_COMBOBOX_H
#define VOK_COMBOBOX_H

#include <Vok/Export.h>
#include <Xm/Xm.h>

#define VOK_VERSION_MAJOR 1
#define VOK_VERSION_MINOR 0
#define VOK_VERSION_PATCH 0

#ifdef __cplusplus
extern "C" {
#endif

/* Resource names and classes of the combo box's own. */
#ifndef XmNsorted
#define XmNsorted ((char *)"sorted")
#endif
#ifndef XmCSorted
#define XmCSorted ((char *)"Sorted")
#endif
#ifndef XmNsortingCallback
#define XmNsortingCallback ((char *)"sortingCallback")
#endif
#ifndef XmCSortingCallback
#define XmCSortingCallback ((char *)"SortingCallback")
#endif
#ifndef XmNselectionCallback
#define XmNselectionCallback ((char *)"selectionCallback")
#endif
#ifndef XmCSelectionCallback
#define XmCSelectionCallback ((char *)"SelectionCallback")
#endif
#ifndef XmNunselectionCallback
#define XmNunselectionCallback ((char *)"unselectionCallback")
#endif
#ifndef XmCUnselectionCallback
#define XmCUnselectionCallback ((char *)"UnselectionCallback")
#endif
#ifndef XmNdropDownCallback
#define XmNdropDownCallback ((char *)"dropDownCallback")
#endif
#ifndef XmCDropDownCallback
#define XmCDropDownCallback ((char *)"DropDownCallback")
#endif
#ifndef XmNpersistentDropDown
#define XmNpersistentDropDown ((char *)"persistentDropDown")
#endif
#ifndef XmCPersistentDropDown
#define XmCPersistentDropDown ((char *)"PersistentDropDown")
#endif
#ifndef XmNtwmHandlingOn
#define XmNtwmHandlingOn ((char *)"twmHandlingOn")
#endif
#ifndef XmCTwmHandlingOn
#define XmCTwmHandlingOn ((char *)"TwmHandlingOn")
#endif
#ifndef XmNshowLabel
#define XmNshowLabel ((char *)"showLabel")
#endif
#ifndef XmCShowLabel
#define XmCShowLabel ((char *)"ShowLabel")
#endif
#ifndef XmNdropDownOffset
#define XmNdropDownOffset ((char *)"dropDownOffset")
#endif
#ifndef XmCDropDownOffset
#define XmCDropDownOffset ((char *)"DropDownOffset")
#endif
#ifndef XmNdropDownCursor
#define XmNdropDownCursor ((char *)"dropDownCursor")
#endif
#ifndef XmCDropDownCursor
#define XmCDropDownCursor ((char *)"DropDownCursor")
#endif
#ifndef XmNstaticList
#define XmNstaticList ((char *)"staticList")
#endif
#ifndef XmCStaticList
#define XmCStaticList ((char *)"StaticList")
#endif
#ifndef XmNsquareArrow
#define XmNsquareArrow ((char *)"squareArrow")
#endif
#ifndef XmCSquareArrow
#define XmCSquareArrow ((char *)"SquareArrow")
#endif
#ifndef XmNarrowSpacingOn
#define XmNarrowSpacingOn ((char *)"arrowSpacingOn")
#endif
#ifndef XmCArrowSpacingOn
#define XmCArrowSpacingOn ((char *)"ArrowSpacingOn")
#endif
#ifndef XmNtypeAheadInterval
#define XmNtypeAheadInterval ((char *)"typeAheadInterval")
#endif
#ifndef XmCTypeAheadInterval
#define XmCTypeAheadInterval ((char *)"TypeAheadInterval")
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
#ifndef XmNaccessibleLabel
#define XmNaccessibleLabel ((char *)"accessibleLabel")
#endif
#ifndef XmCAccessibleLabel
#define XmCAccessibleLabel ((char *)"AccessibleLabel")
#endif
#ifndef XmNlabelMarginBottom
#define XmNlabelMarginBottom ((char *)"labelMarginBottom")
#endif
#ifndef XmCLabelMarginBottom
#define XmCLabelMarginBottom ((char *)"LabelMarginBottom")
#endif
#ifndef XmNlabelMarginHeight
#define XmNlabelMarginHeight ((char *)"labelMarginHeight")
#endif
#ifndef XmCLabelMarginHeight
#define XmCLabelMarginHeight ((char *)"LabelMarginHeight")
#endif
#ifndef XmNlabelMarginLeft
#define XmNlabelMarginLeft ((char *)"labelMarginLeft")
#endif
#ifndef XmCLabelMarginLeft
#define XmCLabelMarginLeft ((char *)"LabelMarginLeft")
#endif
#ifndef XmNlabelMarginRight
#define XmNlabelMarginRight ((char *)"labelMarginRight")
#endif
#ifndef XmCLabelMarginRight
#define XmCLabelMarginRight ((char *)"LabelMarginRight")
#endif
#ifndef XmNlabelMarginTop
#define XmNlabelMarginTop ((char *)"labelMarginTop")
#endif
#ifndef XmCLabelMarginTop
#define XmCLabelMarginTop ((char *)"LabelMarginTop")
#endif
#ifndef XmNlabelMarginWidth
#define XmNlabelMarginWidth ((char *)"labelMarginWidth")
#endif
#ifndef XmCLabelMarginWidth
#define XmCLabelMarginWidth ((char *)"LabelMarginWidth")
#endif

/* Reasons of the combo box's own callback lists. */
#define XmCR_SHOW_LIST 4200 /* dropDownCallback: about to pop up */
#define XmCR_HIDE_LIST 4201 /* dropDownCallback: just popped down */
#define XmCR_UNSELECT  4202 /* unselectionCallback */
#define XmCR_SORTING   4203 /* sortingCallback */

/* Operations of the sortingCallback protocol. */
#define XmOP_INIT    1 /* a sorted insertion starts; item is the new item */
#define XmOP_DONE    2 /* the insertion's search is over */
#define XmOP_COMPARE 3 /* compare the new item with item */

/* selectionCallback and defaultActionCallback. */
typedef struct {
    int reason;    /* XmCR_SINGLE_SELECT, XmCR_BROWSE_SELECT or XmCR_DEFAULT_ACTION */
    XEvent *event; /* may be NULL */
    XmString value; /* the list's own string: valid during the call only */
    int index;     /* 1-based list position */
} VokComboBoxSelectionCallbackStruct;

/* sortingCallback: one record serves every call of one insertion. */
typedef struct {
    int reason;            /* XmCR_SORTING */
    XEvent *event;         /* always NULL */
    int operation;         /* XmOP_INIT, XmOP_COMPARE or XmOP_DONE */
    XtPointer item_internal; /* the application's own word, kept across calls */
    XmString item;         /* new item (INIT) or item to compare with (COMPARE) */
    int result;            /* COMPARE: <0 new sorts first, 0 equal, >0 after */
} VokComboBoxSortingCallbackStruct;

typedef struct _VokComboBoxClassRec *VokComboBoxWidgetClass;
typedef struct _VokComboBoxRec *VokComboBoxWidget;

extern VOK_EXPORT WidgetClass vokComboBoxWidgetClass;

/* Creates an unmanaged combo box.  The first shares its name with Motif's
 * own creation function; VokCreateComboBox is the unambiguous spelling. */
VOK_EXPORT Widget XmCreateComboBox(Widget parent, String name, ArgList args,
                                   Cardinal num_args);
VOK_EXPORT Widget VokCreateComboBox(Widget parent, String name, ArgList args,
                                    Cardinal num_args);

/* Every VokComboBox function below, given NULL or a widget of another
 * class, warns through Xt (the warning names the function), changes nothing
 * and returns 0, False or NULL.  Arguments the list cannot take (NULL
 * items, negative counts, NULL tables with a positive count, positions that
 * hold no item to delete) are refused the same way. */

/* The first selected position of the combo box's list (1-based), 0 when no
 * item is selected. */
VOK_EXPORT int VokComboBoxGetSelectedPos(Widget w);

/* The item list.  Each function mirrors the XmList function of the same name
 * after the prefix, argument for argument, on the combo box's list, and keeps
 * the list's selection and the text field in step.  Positions are 1-based;
 * items stay the caller's (the list stores copies). */

/* Adds an item; with "sorted" True at its sorted position instead of the one
 * given.  A selection that the insertion moved goes back to the position
 * number it had; the text field is not touched. */
VOK_EXPORT void VokComboBoxAddItem(Widget w, XmString item, int position);
/* Adds items where told (never sorted); the selection is kept as above. */
VOK_EXPORT void VokComboBoxAddItems(Widget w, XmString *items, int item_count,
                                    int position);
/* Add where told, and do nothing else. */
VOK_EXPORT void VokComboBoxAddItemUnselected(Widget w, XmString item, int position);
VOK_EXPORT void VokComboBoxAddItemsUnselected(Widget w, XmString *items,
                                              int item_count, int position);

/* Deletes the first item equal to item; nothing when there is none. */
VOK_EXPORT void VokComboBoxDeleteItem(Widget w, XmString item);
/* Deletes each item in turn, without re-synchronising. */
VOK_EXPORT void VokComboBoxDeleteItems(Widget w, XmString *items, int item_count);
/* Deletes a position (0: the last item).  When it held the selection, a
 * read-only combo box selects and shows the item that takes its place. */
VOK_EXPORT void VokComboBoxDeletePos(Widget w, int position);
/* item_count deletions of position, each as VokComboBoxDeletePos. */
VOK_EXPORT void VokComboBoxDeleteItemsPos(Widget w, int item_count, int position);
/* Empties the list, and the text field of a read-only combo box. */
VOK_EXPORT void VokComboBoxDeleteAllItems(Widget w);

/* Replacements; a read-only combo box shows the selected item's new text. */
VOK_EXPORT void VokComboBoxReplaceItems(Widget w, XmString *old_items, int item_count,
                                        XmString *new_items);
VOK_EXPORT void VokComboBoxReplaceItemsPos(Widget w, XmString *new_items,
                                           int item_count, int position);
VOK_EXPORT void VokComboBoxReplaceItemsPosUnselected(Widget w, XmString *new_items,
                                                     int item_count, int position);

/* Queries.  The array of VokComboBoxGetMatchPos is the caller's to XtFree. */
VOK_EXPORT Boolean VokComboBoxItemExists(Widget w, XmString item);
VOK_EXPORT int VokComboBoxItemPos(Widget w, XmString item);
VOK_EXPORT Boolean VokComboBoxGetMatchPos(Widget w, XmString item, int **position_list,
                                          int *position_count);

/* Select a position (clamped into the list) or the first item equal to item,
 * scroll it into view and show its text, in editable combo boxes too.  With
 * notify True the list's selection callbacks run first. */
VOK_EXPORT void VokComboBoxSelectPos(Widget w, int position, Boolean notify);
VOK_EXPORT void VokComboBoxSelectItem(Widget w, XmString item, Boolean notify);

/* The children, for configuring them directly: the text field
 * "text-input-pane", the XmList "list" itself (not the scrolled window
 * around it), the label "label" and the arrow button "arrow". */
VOK_EXPORT Widget VokComboBoxGetEditWidget(Widget w);
VOK_EXPORT Widget VokComboBoxGetListWidget(Widget w);
VOK_EXPORT Widget VokComboBoxGetLabelWidget(Widget w);
VOK_EXPORT Widget VokComboBoxGetArrowWidget(Widget w);

/* The text field.  Each function applies the XmTextField function of the
 * same name after the prefix to the combo box's text field, with the same
 * arguments, and returns its result unchanged (False where the text field
 * fails, as XmTextFieldCopy does with nothing selected).  Text changes made
 * through them are verified like typed input: an editable combo box hands
 * them to its modifyVerifyCallback; a read-only one refuses them, and takes
 * inserted or pasted text as the choice of the list item of that text.
 * The strings that VokComboBoxGetSelection and VokComboBoxGetString return
 * are the caller's to XtFree; VokComboBoxGetSelection returns NULL when no
 * text is selected. */
VOK_EXPORT void VokComboBoxClearSelection(Widget w, Time time);
VOK_EXPORT Boolean VokComboBoxCopy(Widget w, Time time);
VOK_EXPORT Boolean VokComboBoxCut(Widget w, Time time);
VOK_EXPORT XmTextPosition VokComboBoxGetInsertionPosition(Widget w);
VOK_EXPORT XmTextPosition VokComboBoxGetLastPosition(Widget w);
VOK_EXPORT int VokComboBoxGetMaxLength(Widget w);
VOK_EXPORT char *VokComboBoxGetSelection(Widget w);
VOK_EXPORT Boolean VokComboBoxGetSelectionPosition(Widget w, XmTextPosition *left,
                                                   XmTextPosition *right);
VOK_EXPORT char *VokComboBoxGetString(Widget w);
VOK_EXPORT void VokComboBoxInsert(Widget w, XmTextPosition position, char *value);
VOK_EXPORT Boolean VokComboBoxPaste(Widget w);
VOK_EXPORT Boolean VokComboBoxRemove(Widget w);
VOK_EXPORT void VokComboBoxReplace(Widget w, XmTextPosition from_pos,
                                   XmTextPosition to_pos, char *value);
VOK_EXPORT void VokComboBoxSetAddMode(Widget w, Boolean state);
VOK_EXPORT void VokComboBoxSetHighlight(Widget w, XmTextPosition left,
                                        XmTextPosition right, XmHighlightMode mode);
VOK_EXPORT void VokComboBoxSetInsertionPosition(Widget w, XmTextPosition position);
VOK_EXPORT void VokComboBoxSetMaxLength(Widget w, int max_length);
VOK_EXPORT void VokComboBoxSetSelection(Widget w, XmTextPosition first,
                                        XmTextPosition last, Time time);
VOK_EXPORT void VokComboBoxShowPosition(Widget w, XmTextPosition position);

/* Sets the text as the combo box's own change, in editable and read-only
 * combo boxes alike: no modifyVerifyCallback is called.  NULL and "" empty
 * the text field.  The list then selects the first item of exactly that
 * text, or none, and valueChangedCallback is called. */
VOK_EXPORT void VokComboBoxSetString(Widget w, char *string);

/* Takes the choice back.  With nothing selected it empties the text field
 * and calls no callback.  Under XmSINGLE_SELECT it deselects the item,
 * empties the text field and calls unselectionCallback; under the other
 * policies the item stays selected, its text stays, and selectionCallback
 * is called for it.  The records carry a NULL event. */
VOK_EXPORT void VokComboBoxClearItemSelection(Widget w);

/* NOTE: these two do the REVERSE of what their names say, and stay so:
 * applications written against this interface rely on it.
 *   VokComboBoxShowList  pops the drop-down list DOWN (hides it);
 *                        dropDownCallback hears XmCR_HIDE_LIST.
 *   VokComboBoxHideList  pops the drop-down list UP (shows it);
 *                        dropDownCallback hears XmCR_SHOW_LIST.
 * The records carry a NULL event.  Neither does anything, nor calls any
 * callback, when the list already is in that state or is a static list. */
VOK_EXPORT void VokComboBoxShowList(Widget w);
VOK_EXPORT void VokComboBoxHideList(Widget w);

/* Motif's combo box functions, declared as <Xm/ComboBox.h> declares them,
 * for programs written for Motif's combo box.  On a Vok combo box they act
 * as Motif documents them (positions 1-based, 0: the last item, whatever
 * the position mode); any other widget goes, unchanged, to the next library
 * that defines the name (libXm), and NULL is refused with a warning.  See
 * VokMotifComboBox(3). */
VOK_EXPORT void XmComboBoxAddItem(Widget widget, XmString item, int pos, Boolean unique);
VOK_EXPORT void XmComboBoxDeletePos(Widget widget, int pos);
VOK_EXPORT void XmComboBoxSelectItem(Widget widget, XmString item);
VOK_EXPORT void XmComboBoxSetItem(Widget widget, XmString item);
VOK_EXPORT void XmComboBoxUpdate(Widget widget);

#ifdef __cplusplus
}
#endif

#endif /* VOK_COMBOBOX_H */
