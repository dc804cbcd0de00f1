// Numbers of the native viewer's resources and of its main window's child controls, read by
// both the resource script and the C++ code.
#ifndef GELVANE_WIN32_RESOURCE_IDS_H
#define GELVANE_WIN32_RESOURCE_IDS_H

#define IDS_TITLE 100
#define IDD_ABOUT 102
#define IDD_SCHEMES 103
#define IDD_SCHEME_EDITOR 104
#define IDD_TEXT_PROMPT 105
#define IDI_MAIN 600
#define IDI_SMALL 601
#define IDR_MAIN 700

#define IDC_DEPTH_SLIDER 1001
#define IDC_DEPTH_LABEL 1002
#define IDC_STATUS_BAR 1003
#define IDC_PROGRESS 1004

#define IDC_SCHEME_LIST 702
#define IDC_ADD_SCHEME 703
#define IDC_REMOVE_SCHEME 704
#define IDC_EDIT_SCHEME 705
#define IDC_BLOCK_LIST 706
#define IDC_SCHEME_NAME 707
#define IDC_BLOCK_COLOR 708
#define IDC_BLOCK_ALPHA 709
#define IDC_PROMPT_LABEL 710
#define IDC_PROMPT_TEXT 711

#endif
