// Modal dialog boxes built from the DIALOGEX templates of the executable's resources.
#pragma once

#include "platform/win32/controls.h"
#include "platform/win32/types.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Runs the dialog until EndDialog and returns EndDialog's result; -1 when it cannot be
// shown (no such template: ERROR_RESOURCE_NAME_NOT_FOUND; no desktop session to show it
// in: ERROR_REQUIRES_INTERACTIVE_WINDOWSTATION). The dialog's title, as set by
// SetWindowTextA, is visible to FindWindowA in other processes while it is open.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam);
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
