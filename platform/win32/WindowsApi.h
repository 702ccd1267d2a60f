#pragma once
// The Windows API for the platform layer. <windows.h> defines names such as DeleteFile and
// GetFileAttributes as macros for their ANSI or wide variants; they would rename the platform
// layer's own functions of the same names, so they are undefined here and the layer calls the ANSI
// variants (DeleteFileA...) by name.

#include <windows.h>

#undef CreateDirectory
#undef CreateFile
#undef DeleteFile
#undef FindFirstFile
#undef FindNextFile
#undef GetFileAttributes
#undef GetProfileString
#undef GetTempFileName
#undef MoveFile
#undef WriteProfileString
