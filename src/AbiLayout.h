// Written by scripts/abi --update: the sizes of the records of the
// installed headers on the architecture the descriptions in abi/ were
// taken on (x86_64).  ComboBox.cpp and Canvus.cpp assert them;
// ComboBoxP.h says how a record may gain a field and keep its size.
#pragma once

#if defined(__x86_64__) && defined(__LP64__)
#define VOK_ABI_SIZE_CanvusClassPart 24
#define VOK_ABI_SIZE_CanvusClassRec 400
#define VOK_ABI_SIZE_CanvusPart 120
#define VOK_ABI_SIZE_CanvusRec 616
#define VOK_ABI_SIZE_VokComboBoxClassPart 8
#define VOK_ABI_SIZE_VokComboBoxClassRec 376
#define VOK_ABI_SIZE_VokComboBoxPart 536
#define VOK_ABI_SIZE_VokComboBoxRec 976
#define VOK_ABI_SIZE_VokComboBoxSelectionCallbackStruct 32
#define VOK_ABI_SIZE_VokComboBoxSortingCallbackStruct 48
#define VOK_ABI_SIZE_VokObservation 32
#define VOK_ABI_SIZE_VokObservedChange 4
#endif
