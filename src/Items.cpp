// Vok combo box: the exported functions on the item list.
//
// Each one applies the XmList function it is named after to the combo box's
// list and then keeps the combo box in step: the list's selection, the text
// of a read-only text field, and, for a sorted combo box, the place of an
// added item.  The selection and the text field are only ever changed
// through SetSelectionPos and TransferToEditCtrl, so that every change of
// the text runs the same value-changed handling as a user's choice.

#include "ComboBoxI.h"
#include "ObserverI.h"

#include <Xm/ListP.h>

#include <algorithm>
#include <cstring>

namespace vok {

ListContents Contents(Widget list) {
    // The list's own fields, which XtGetValues would copy: the combo box's
    // list is an XmList, whose table and count are plain resources.  Looking
    // the two resources up by name cost a sorted insertion about as much as
    // its whole search.
    const XmListPart &lp = reinterpret_cast<XmListWidget>(list)->list;
    return {lp.items, lp.itemCount};
}

int ItemCount(Widget list) { return Contents(list).count; }

int FirstSelectedPos(Widget list) {
    // As XmListGetSelectedPos answers, without copying the positions.
    const XmListPart &lp = reinterpret_cast<XmListWidget>(list)->list;
    if (lp.items == nullptr || lp.itemCount <= 0 || lp.selectedPositions == nullptr ||
        lp.selectedPositionCount <= 0)
        return 0;
    return lp.selectedPositions[0];
}

namespace {

// The selected item was among those replaced from position on.  The list
// replaces nothing from a position below 1, and with nothing selected there
// is no selected item to replace.
bool Replaced(int selected, int item_count, int position) {
    return selected >= 1 && position >= 1 && position <= selected &&
           static_cast<long long>(selected) < static_cast<long long>(position) + item_count;
}

// An item the caller has to give.
bool GoodItem(Widget w, const char *function, XmString item) {
    if (item != nullptr)
        return true;
    WarnArgument(w, function, "the item is NULL");
    return false;
}

// A table of item_count items: a count not negative, a table where the
// count asks for items, and no NULL item in it.  XmList takes none of these
// (a NULL item in a realized list that holds items is drawn from NULL, a
// negative count overruns its tables).
bool GoodTable(Widget w, const char *function, XmString *items, int item_count) {
    if (item_count < 0) {
        WarnArgument(w, function, "the item count is negative");
        return false;
    }
    if (item_count > 0 && items == nullptr) {
        WarnArgument(w, function, "the item table is NULL");
        return false;
    }
    for (int i = 0; i < item_count; ++i) {
        if (items[i] == nullptr) {
            WarnArgument(w, function, "the item table holds a NULL item");
            return false;
        }
    }
    return true;
}

// XmListDeletePos and XmListDeleteItem mark the deleted slot of the list's
// table NULL and then pack the table, dropping every NULL: a NULL item that
// an application put into the list directly goes too, and the last pointer
// is left twice in the table, to be freed twice.  XmListDeleteItemsPos moves
// the items behind up instead, and so serves a list holding a NULL item.
bool HoldsNullItem(const ListContents &list) {
    for (int i = 0; i < list.count; ++i)
        if (list.items[i] == nullptr)
            return true;
    return false;
}

// Deletes the first item equal to item, as XmListDeleteItem does.
void DeleteListItem(Widget list_w, XmString item) {
    if (!HoldsNullItem(Contents(list_w))) {
        XmListDeleteItem(list_w, item);
        return;
    }
    if (const int pos = XmListItemPos(list_w, item); pos != 0)
        XmListDeleteItemsPos(list_w, 1, pos);
}

// VokComboBoxDeletePos on behalf of function; false (after a warning) when
// the list holds no item at position, and false when the combo box did not
// survive the deletion's text change.
bool DeletePosition(Widget w, int position, const char *function) {
    Widget list = Part(w).list_ctrl;
    const int count = ItemCount(list);
    // The list takes 0 as its last item; compare the position it deletes,
    // so that deleting the selected last item this way re-synchronises too.
    const int deleted = position == 0 ? count : position;
    if (deleted < 1 || deleted > count) {
        WarnArgument(w, function, "the list holds no item at the position");
        return false;
    }
    const int selected = VokComboBoxGetSelectedPos(w);
    DeleteListPos(list, deleted);
    ObserveItems(w, VokObservedItemsDeleted, deleted, 1);
    if (deleted != selected)
        return true;
    // Once the list is empty a read-only text field shows no item: position
    // 0 empties it, as VokComboBoxDeleteAllItems does.
    return UpdateComboBox(w, ItemCount(list) == 0 ? 0 : deleted, True);
}

} // namespace

int PositionNow(Widget list, XmString item, int pos) {
    const ListContents now = Contents(list);
    if (item == nullptr)
        return 0;
    if (pos >= 1 && pos <= now.count && now.items[pos - 1] == item)
        return pos;
    for (int i = 0; i < now.count; ++i)
        if (now.items[i] == item)
            return i + 1;
    return 0;
}

void DeleteListPos(Widget list_w, int pos) {
    if (HoldsNullItem(Contents(list_w)))
        XmListDeleteItemsPos(list_w, 1, pos);
    else
        XmListDeletePos(list_w, pos);
}

int FindSortedItemPos(Widget w, XmString item) {
    Widget list_w = Part(w).list_ctrl;
    ListContents list = Contents(list_w);
    if (list.count <= 0)
        return 1;

    // Xt keeps a callback list that has callbacks as a list of its own, and
    // one without as NULL (XtHasCallbacks reads the same field, found by
    // name).
    if (Part(w).sorting_callback == nullptr)
        return SortedPosByText(list_w, list.items, list.count, item);

    // One record for the whole insertion.  Besides operation, the widget
    // writes only item (INIT and COMPARE) and result (before each COMPARE):
    // whatever the callbacks store, item_internal above all, stays there
    // from INIT through DONE.
    VokComboBoxSortingCallbackStruct record{};
    record.reason = XmCR_SORTING;
    record.event = nullptr;
    record.operation = XmOP_INIT;
    record.item = item;
    if (!CallOut(w, XmNsortingCallback, &record))
        return 0;

    // A callback may change the list, and the list's table with it.  The
    // table and the count are read again after every call, and the search
    // goes on within the list as it is then: a change at INIT is searched
    // as a whole, a later one from where the search has got to.  Refusing
    // changes during the search instead could not reach the list's own
    // functions (XmListDeleteAllItems on VokComboBoxGetListWidget), which
    // free the table all the same.  The bounds only ever narrow, so that a
    // callback that adds items at every call cannot keep the search going.
    list = Contents(list_w);
    int low = 0, high = list.count - 1, mid = 0, cmp = 0;
    bool asked = false;
    XmString compared = nullptr; // the list's string at mid, the last compared
    while (low <= high) {
        mid = low + (high - low) / 2;
        asked = true;
        compared = list.items[mid];
        record.operation = XmOP_COMPARE;
        record.item = compared;
        // A callback that sets nothing puts the new item after this one.
        record.result = 1;
        if (!CallOut(w, XmNsortingCallback, &record))
            return 0;
        list = Contents(list_w);
        cmp = record.result;
        if (cmp == 0)
            break;
        if (cmp < 0)
            high = mid - 1;
        else
            low = mid + 1;
        high = std::min(high, list.count - 1);
    }

    // item still holds the last list item compared, unless the list no
    // longer has that string there: then DONE names the new item, as INIT
    // does, and never a string the list may have freed.
    if (!asked || mid >= list.count || list.items[mid] != compared)
        record.item = item;
    record.operation = XmOP_DONE;
    if (!CallOut(w, XmNsortingCallback, &record))
        return 0;
    if (!asked)
        return 1; // the list was emptied at INIT
    // Equal or after: right behind items[mid]; before: in its place.  Kept
    // within the list as DONE left it.
    const int pos = cmp >= 0 ? mid + 2 : mid + 1;
    return std::clamp(pos, 1, ItemCount(list_w) + 1);
}

bool UpdateComboBox(Widget w, int pos, Boolean reselect) {
    VokComboBoxPart &cb = Part(w);
    // The selection the list reports now, after the change.  No position
    // with no selection counts as the same.
    if (reselect && VokComboBoxGetSelectedPos(w) == pos) {
        int count = ItemCount(cb.list_ctrl);
        if (count != 0) {
            if (pos > count)
                pos = count;
            SetSelectionPos(w, pos, False);
        }
    }
    // A read-only text field follows: the item at the position is selected
    // and shown, or position 0 is transferred (which clears it under single
    // selection, or when the list is empty).
    return cb.editable || TransferToEditCtrl(w, pos, False);
}

bool SelectItem(Widget w, XmString item, Boolean notify) {
    Liveness life(w);
    XmListSelectItem(Part(w).list_ctrl, item, notify);
    if (!life.Alive())
        return false;
    // The item found is scrolled into view and shown; an item not in the
    // list leaves the old selection (or, with none, the first item).
    const int pos = SetSelectionPos(w, VokComboBoxGetSelectedPos(w), False);
    return pos == 0 || TransferToEditCtrl(w, pos, False);
}


} // namespace vok

using vok::Part;

extern "C" {

void VokComboBoxAddItem(Widget w, XmString item, int position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodItem(w, __func__, item))
        return;
    if (Part(w).sorted) {
        position = vok::FindSortedItemPos(w, item);
        if (position == 0)
            return; // the sortingCallback destroyed the combo box
    }
    // After the sortingCallback, which may have changed the list.
    const int selected = vok::FirstSelectedPos(Part(w).list_ctrl);
    XmListAddItem(Part(w).list_ctrl, item, position);
    // The selection stays on its position number, whatever item now
    // stands there.
    if (vok::FirstSelectedPos(Part(w).list_ctrl) != selected)
        vok::SetSelectionPos(w, selected, False);
    vok::ObserveAdded(w, position, 1);
}

void VokComboBoxAddItems(Widget w, XmString *items, int item_count, int position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodTable(w, __func__, items, item_count))
        return;
    const int selected = VokComboBoxGetSelectedPos(w);
    XmListAddItems(Part(w).list_ctrl, items, item_count, position);
    if (VokComboBoxGetSelectedPos(w) != selected)
        vok::SetSelectionPos(w, selected, False);
    vok::ObserveAdded(w, position, item_count);
}

void VokComboBoxAddItemUnselected(Widget w, XmString item, int position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodItem(w, __func__, item))
        return;
    XmListAddItemUnselected(Part(w).list_ctrl, item, position);
    vok::ObserveAdded(w, position, 1);
}

void VokComboBoxAddItemsUnselected(Widget w, XmString *items, int item_count, int position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodTable(w, __func__, items, item_count))
        return;
    XmListAddItemsUnselected(Part(w).list_ctrl, items, item_count, position);
    vok::ObserveAdded(w, position, item_count);
}

void VokComboBoxDeleteItem(Widget w, XmString item) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodItem(w, __func__, item))
        return;
    const int pos = XmListItemPos(Part(w).list_ctrl, item);
    if (pos != 0)
        vok::DeletePosition(w, pos, __func__);
}

void VokComboBoxDeleteItems(Widget w, XmString *items, int item_count) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodTable(w, __func__, items, item_count))
        return;
    Widget list = Part(w).list_ctrl;
    const int before = vok::ItemCount(list);
    for (int i = 0; i < item_count; ++i)
        vok::DeleteListItem(list, items[i]);
    if (vok::ItemCount(list) != before)
        vok::ObserveItems(w, VokObservedItemsChanged, 0, 0);
}

void VokComboBoxDeletePos(Widget w, int position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    vok::DeletePosition(w, position, __func__);
}

void VokComboBoxDeleteItemsPos(Widget w, int item_count, int position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    // The items behind each deletion move up into position.
    for (int i = 0; i < item_count; ++i)
        if (!vok::DeletePosition(w, position, __func__))
            break;
}

void VokComboBoxDeleteAllItems(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    const int before = vok::ItemCount(Part(w).list_ctrl);
    XmListDeleteAllItems(Part(w).list_ctrl);
    vok::ObserveItems(w, VokObservedItemsDeleted, 1, before);
    vok::UpdateComboBox(w, 0, True);
}

void VokComboBoxReplaceItems(Widget w, XmString *old_items, int item_count, XmString *new_items) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodTable(w, __func__, old_items, item_count) ||
        !vok::GoodTable(w, __func__, new_items, item_count))
        return;
    XmListReplaceItems(Part(w).list_ctrl, old_items, item_count, new_items);
    vok::ObserveItems(w, VokObservedItemsChanged, 0, 0);
    vok::UpdateComboBox(w, VokComboBoxGetSelectedPos(w), False);
}

void VokComboBoxReplaceItemsPos(Widget w, XmString *new_items, int item_count, int position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodTable(w, __func__, new_items, item_count))
        return;
    const int selected = VokComboBoxGetSelectedPos(w);
    vok::ReplaceListItemsPos(w, XmListReplaceItemsPos, new_items, item_count, position);
    vok::ObserveItems(w, VokObservedItemsChanged, position, item_count);
    if (vok::Replaced(selected, item_count, position))
        vok::UpdateComboBox(w, selected, False);
}

void VokComboBoxReplaceItemsPosUnselected(Widget w, XmString *new_items, int item_count,
                                          int position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodTable(w, __func__, new_items, item_count))
        return;
    const int selected = VokComboBoxGetSelectedPos(w);
    vok::ReplaceListItemsPos(w, XmListReplaceItemsPosUnselected, new_items, item_count, position);
    vok::ObserveItems(w, VokObservedItemsChanged, position, item_count);
    if (vok::Replaced(selected, item_count, position))
        vok::UpdateComboBox(w, selected, False);
}

Boolean VokComboBoxItemExists(Widget w, XmString item) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodItem(w, __func__, item))
        return False;
    return XmListItemExists(Part(w).list_ctrl, item);
}

int VokComboBoxItemPos(Widget w, XmString item) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodItem(w, __func__, item))
        return 0;
    return XmListItemPos(Part(w).list_ctrl, item);
}

Boolean VokComboBoxGetMatchPos(Widget w, XmString item, int **position_list, int *position_count) {
    vok::AppLock lock(w);
    if (position_list == nullptr || position_count == nullptr) {
        vok::WarnArgument(w, __func__, "position_list or position_count is NULL");
        return False;
    }
    // A refusal answers like a list without a match.
    *position_list = nullptr;
    *position_count = 0;
    if (!vok::IsComboBox(w, __func__) || !vok::GoodItem(w, __func__, item))
        return False;
    return XmListGetMatchPos(Part(w).list_ctrl, item, position_list, position_count);
}

void VokComboBoxSelectPos(Widget w, int position, Boolean notify) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    // With notify the list's callbacks, and the combo box's commit of a
    // program's selection, run inside SetSelectionPos, before the transfer.
    // A position of 0 also when those callbacks destroyed the combo box.
    // They may have changed the list: the item chosen is shown where it
    // stands then.
    Widget list = Part(w).list_ctrl;
    const vok::ListContents before = vok::Contents(list);
    const XmString chosen =
        before.count > 0 ? before.items[std::clamp(position, 1, before.count) - 1] : nullptr;
    int pos = vok::SetSelectionPos(w, position, notify);
    if (pos == 0)
        return;
    if (notify) {
        if (const int now = vok::PositionNow(list, chosen, pos); now != 0)
            pos = now;
    }
    vok::TransferToEditCtrl(w, pos, False);
}

void VokComboBoxSelectItem(Widget w, XmString item, Boolean notify) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__) || !vok::GoodItem(w, __func__, item))
        return;
    vok::SelectItem(w, item, notify);
}

} // extern "C"
