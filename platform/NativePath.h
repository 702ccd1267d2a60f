#pragma once
// The edge between Windows-form path text and the paths of the running system.
//
// On POSIX: every drive letter names the one root "/", a path that starts with a backslash is
// rooted, anything else is relative to the current directory; backslashes become '/'. The way back
// turns '/' into '\' and drops nothing, so "/home/u" is "\home\u". A native name that holds a
// backslash has no Windows form.

#include <string>
#include <string_view>

namespace qvx::platform {

// The native path that the Windows-form text names.
std::string ToNativePath(std::string_view windowsPath);

// The Windows form of a native path.
std::string FromNativePath(std::string_view nativePath);

// True when a native file name (one component) can be written in Windows form.
bool HasWindowsForm(std::string_view nativeName);

// True when the text can name a file inside a directory of this system, once separators, control
// characters, "." and ".." are ruled out: on Windows it holds none of : * ? " < > | and is no
// device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an extension), which
// would reach a device instead of a file; on POSIX every such text can.
bool CanNameFile(std::string_view name);

// A native name without a Windows form, placed in Windows-form text so that it is shown as it is
// on disk: each backslash of the name is doubled, which ToDisplayText turns back into one.
std::string QuoteNativeName(std::string_view nativeName);

// Windows-form text as the user sees it on this system. On POSIX every backslash is shown as '/',
// but a doubled one (a backslash inside a native name) as a single '\'.
std::string ToDisplayText(std::string_view windowsText);

// The process's current directory in Windows form, without a drive and without a trailing
// backslash ("\home\u"; the root is "\").
// Throws IoError when the system cannot tell it (the directory was removed).
std::string CurrentDirectory();

// The system's directory for temporary files, in Windows form with a trailing backslash.
std::string TempDirectory();

}  // namespace qvx::platform
