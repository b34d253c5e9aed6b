/*
 * Vok combo box: private records, for the combo box's own units and for
 * subclass writers.  Applications include <Vok/ComboBox.h> instead.
 *
 * Class chain: Core -> Composite -> Constraint -> XmManager -> VokComboBox.
 *
 * Both records are part of libVok's ABI: a subclass compiled against this
 * header lays its own parts out after them, so their size and every field's
 * offset stay as they are for as long as the SONAME stays libVok.so.1
 * (abi/ holds their description; the test abi_public_types compares the
 * built records with it, and ComboBox.cpp asserts their sizes).
 *
 * Adding a field without breaking that layout: take it out of the reserved
 * slots at the end of VokComboBoxPart.  Declare it in place of the first
 * slots, no larger and no more strictly aligned than the XtPointer slots it
 * takes (a pointer, an XtArgVal, or smaller fields that fit into one), and
 * shorten the array by as many slots, so that the record keeps its size;
 * then run `scripts/abi --update` and commit what it changed.  Anything else
 * (a field inserted elsewhere, removed or retyped, the array grown back)
 * moves the subclasses' parts: that is a new ABI and takes a new SONAME,
 * together with `scripts/abi --update`.  The class part grows through its
 * extension record, as Xt's own class parts do.
 */
#ifndef VOK_COMBOBOXP_H
#define VOK_COMBOBOXP_H

#include <Vok/ComboBox.h>
#include <Xm/ManagerP.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    XtPointer extension; /* NULL */
} VokComboBoxClassPart;

typedef struct _VokComboBoxClassRec {
    CoreClassPart core_class;
    CompositeClassPart composite_class;
    ConstraintClassPart constraint_class;
    XmManagerClassPart manager_class;
    VokComboBoxClassPart combobox_class;
} VokComboBoxClassRec;

extern VOK_EXPORT VokComboBoxClassRec vokComboBoxClassRec;

typedef struct {
    /* resources */
    Boolean editable;                 /* typing allowed; creation only */
    Boolean static_list;              /* list below the text field; creation only */
    unsigned char selection_policy;   /* of the list; creation only */
    unsigned char scroll_bar_display_policy; /* of the list */
    unsigned char list_size_policy;   /* of the list; creation only */
    Boolean automatic_selection;      /* of the list */
    Boolean sorted;                   /* AddItem inserts in order */
    XtCallbackList sorting_callback;  /* application's comparison */
    int visible_item_count;           /* of the list */
    XmFontList font_list;             /* shared by text field and list; not owned */
    XtCallbackList selection_callback;
    XtCallbackList unselection_callback;
    XtCallbackList default_action_callback;
    XtCallbackList drop_down_callback;
    XtCallbackList modify_verify_callback;
    XtCallbackList value_changed_callback;
    XtCallbackList motion_verify_callback;
    XtCallbackList activate_callback;
    Boolean square_arrow;             /* arrow as wide as high */
    Boolean arrow_spacing_on;         /* gap before the arrow (editable drop-down) */
    Boolean persistent_drop_down;     /* shell focus-out keeps the list up */
    Boolean twm_handling_on;          /* crossings keep the list up */
    Boolean show_label;               /* label managed at creation */
    Position drop_down_offset;        /* list's indent; negative: not yet known */
    int type_ahead_interval;          /* ms joining typed characters; 0: off */

    /* children */
    Widget edit_ctrl;                 /* XmTextField "text-input-pane" */
    Widget arrow_ctrl;                /* XmArrowButton "arrow" */
    Widget label_ctrl;                /* XmLabel "label" */
    Widget popup_shell;               /* "combobox_shell", or self with a static list */
    Widget list_ctrl;                 /* XmList "list" in its scrolled window */
    Widget ancestor_shell;            /* nearest shell ancestor (drop-down mode) */

    Cursor drop_down_cursor;          /* over the popped-up list */

    /* private state */
    Boolean in_init;                  /* inside the initialize method */
    int last_selection;               /* position last transferred, 0 none */
    Boolean list_visible;             /* drop-down list popped up */
    Boolean ignore_focus_out;         /* queued focus-out must not hide */
    Boolean pending_focus_out;        /* focus-out work procedure queued */
    Boolean skip_focus_out;           /* next losing-focus queues nothing */
    XtWorkProcId work_proc_id;        /* valid while pending_focus_out */
    XEvent focus_event;               /* event of the last losing-focus */
    Boolean pass_verification;        /* next modify-verify is our own change */
    Boolean convert_label_pixmap;     /* label_pixmap made by us */
    Boolean convert_insensitive_pixmap; /* label_insensitive_pixmap made by us */
    Pixmap label_pixmap;              /* owned while convert_label_pixmap */
    Pixmap label_insensitive_pixmap;  /* owned while convert_insensitive_pixmap */
    XtArgVal dummy;                   /* storage of the forwarded resources */
    XtPointer life;                   /* liveness token; marked dead by destroy */
    XtPointer type_ahead;             /* typed prefix, Keyboard.cpp's; freed by destroy */
    XtPointer own_change;             /* own text change in progress, or NULL */

    /* Motif's combo box resources, for programs written for Motif's box */
    Boolean motif_mode;               /* created with comboBoxType or positionMode */
    unsigned char combo_box_type;     /* XmNcomboBoxType given at creation */
    unsigned char position_mode;      /* XmZERO_BASED or XmONE_BASED */
    unsigned char match_behavior;     /* XmQUICK_NAVIGATE or XmNONE */
    Dimension arrow_size;             /* as set; XmINVALID_DIMENSION: never set */
    Dimension arrow_spacing;          /* as set, or Motif's default */
    Dimension highlight_thickness;    /* as set, or Motif's default */
    int motif_position;               /* creation's selectedPosition, list-based; -1 none */
    XmString motif_item;              /* creation's selectedItem; read during creation only */
    Boolean motif_item_given;         /* creation gave selectedItem (NULL included) */
    /* Motif's layout and report state: in the padding before the reserved
     * slots, which keep their place */
    Boolean motif_layout;             /* Motif's widths: written for it, no dropDownOffset */
    Boolean motif_text_changed;       /* the text changed since the box last reported it */
    Dimension motif_margin_width;     /* marginWidth as given, or Motif's default */
    Dimension motif_shadow_thickness; /* shadowThickness as given, or Motif's default */

    /* accessibility */
    String accessible_name;           /* own copy of accessibleName, or NULL */
    String accessible_description;    /* own copy of accessibleDescription, or NULL */
    Widget accessible_label;          /* the label that names the box, or NULL */

    /* Room for fields to come without moving a subclass's part (see the top
     * of this file); unused. */
    XtPointer reserved[5];
} VokComboBoxPart;

typedef struct _VokComboBoxRec {
    CorePart core;
    CompositePart composite;
    ConstraintPart constraint;
    XmManagerPart manager;
    VokComboBoxPart combobox;
} VokComboBoxRec;

#ifdef __cplusplus
}
#endif

#endif /* VOK_COMBOBOXP_H */
