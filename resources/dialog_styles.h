// Window and control style values used by the dialog templates of
// velmora3d.rc. Defined here so the script compiles with or without a
// platform SDK's headers; each value is the system's own.
#ifndef VELMORA_DIALOG_STYLES_H
#define VELMORA_DIALOG_STYLES_H

#ifndef WS_POPUP
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_VSCROLL 0x00200000L
#define WS_TABSTOP 0x00010000L
#define WS_GROUP 0x00020000L
#define WS_CHILD 0x40000000L
#endif

#ifndef DS_MODALFRAME
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L
#endif

#ifndef CBS_DROPDOWNLIST
#define CBS_DROPDOWNLIST 0x0003L
#endif

#ifndef SS_BITMAP
#define SS_BITMAP 0x000EL
#define SS_CENTERIMAGE 0x0200L
#endif

#ifndef TBS_NOTICKS
#define TBS_NOTICKS 0x0010L
#endif

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif
