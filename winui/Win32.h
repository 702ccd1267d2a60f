#pragma once
// The Windows API of the window front end: user32 and gdi32 for windows, comctl32 for the list
// view, tabs, progress bar and spin buttons, comdlg32 for the open and save dialogs, shell32 for
// the folder browser and the mail link. Text is ANSI, as the engine's names are.
//
// <windows.h> defines names such as DeleteFile as macros for their ANSI or wide variants; they
// would rename the platform layer's functions of the same names, so they are undefined here.

#include <windows.h>
// Included after <windows.h>, which they need.
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#undef DeleteFile
#undef GetFileAttributes
